// The operations front end as a recording fake: the entries that are not
// built yet only record their calls.

#include "fakelog.h"

#include "gui/operations/operations.h"

namespace OB {

namespace {

void record(const char* function, const QVariantList& arguments, QWidget* parent = nullptr)
{
    Test::FakeLog::record(QLatin1String("Operations::") + QLatin1String(function), arguments, parent);
}

template <class T>
QVariant value(const T& v)
{
    return QVariant::fromValue(v);
}

}

void Operations::editBookmark(const Path& folder, QWidget* parent)
{
    record("editBookmark", {value(folder)}, parent);
}

Dialog* Operations::showBookmarkPreferences(QWidget* parent)
{
    record("showBookmarkPreferences", {}, parent);
    return nullptr;
}

void Operations::execToolBarsContextMenu(QWidget* parent)
{
    record("execToolBarsContextMenu", {}, parent);
}

Dialog* Operations::showToolBarPreferences(QWidget* parent)
{
    record("showToolBarPreferences", {}, parent);
    return nullptr;
}

}
