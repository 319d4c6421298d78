#pragma once

#include "gui/tasks/archiveupdater.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace OB {

// What a start finds of runs that did not end in order, told in one box once
// the main window shows its panels: that the previous run ended abnormally
// (its crash marker), the items such runs left unfinished beside the user's
// files (removed, or kept when they may be whole work of the user's), the
// items they were replacing (whole again under their names, or the old ones
// kept under other names), and the changed archive members they never wrote
// back (kept). GUI thread.
class StartNotice
{
public:
    StartNotice() = delete;

    struct Findings
    {
        bool crashed = false;
        // Still there, and perhaps incomplete.
        QStringList leftovers;
        qsizetype removed = 0;
        ArchiveUpdater::KeptCopies keptCopies;
        // Items being replaced, whole again under their names.
        QStringList restored;
        // Old items of replacements, kept under other names.
        QStringList keptAside;

        bool isEmpty() const
        {
            return !crashed && leftovers.isEmpty() && removed == 0 && keptCopies.isEmpty() && restored.isEmpty()
                && keptAside.isEmpty();
        }
    };

    // What the crash check found: the previous run ended abnormally.
    static void noteCrash();
    // What the clean-up of ended runs found and did.
    static void noteCleanUp(const QStringList& leftovers, qsizetype removed, const ArchiveUpdater::KeptCopies& keptCopies,
                            const QStringList& restored = {}, const QStringList& keptAside = {});
    static const Findings& findings();

    // The box's text (rich text: the crash message links to where it may be
    // reported); empty when nothing was found.
    static QString text(const Findings& findings);
    // Shows the box when something was found, once: what is shown is
    // forgotten.
    static void show(QWidget* parent);
};

}
