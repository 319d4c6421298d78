/*
 * Pushes an override cursor on construction and pops it on destruction at the latest, with one
 * flag pairing the two calls.
 */
#include "gui/foundation/scopedcursoroverride.h"

#include <QCursor>
#include <QGuiApplication>

ScopedCursorOverride::ScopedCursorOverride(Qt::CursorShape shape)
{
    set(shape);
}

ScopedCursorOverride::~ScopedCursorOverride()
{
    reset();
}

void ScopedCursorOverride::set(Qt::CursorShape shape)
{
    // A second call keeps the first shape; showing another one takes a reset() before it.
    if (m_set)
        return;
    QGuiApplication::setOverrideCursor(QCursor(shape));
    m_set = true;
}

void ScopedCursorOverride::reset()
{
    if (!m_set)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_set = false;
}
