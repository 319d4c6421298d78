#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace OB::Bench {

// One line of the benchmark: the project's case and the standard tool that
// does the same work on the same data.
struct BenchCase
{
    // How both sides are timed: as whole processes, from the start of the
    // process to its exit, or the work alone inside the process (for cases
    // against the project's own steps, where both sides start alike, and for
    // the GUI thread's longest wait).
    enum class Clock { Process, Work };

    QString id;                           // the project's case, see ProjectCases
    QString title;
    QString tool;                         // shown in the report
    double target = 0;                    // the ratio project / tool the project aims at
    double extraMs = 0;                   // or the most the project may take beyond the tool
    bool memoryMatters = false;
    QStringList projectOptions;           // passed to the project's side
    QStringList toolCommand;
    QStringList toolStartUp;              // the tool doing nothing: its start-up cost
    Clock clock = Clock::Process;
    QString noRatio;                      // why the two sides are not compared, if so
    // Instead of a tool: another case of the project (its id, then its
    // options), for work measured against the project's own bare steps.
    QStringList referenceCase;
    std::function<bool()> prepare;        // once, before the first run
    std::function<bool()> beforeRun;      // untimed, before every run of either side
    std::function<bool()> afterRun;       // untimed, after every run of either side
    // Untimed, after the process of a run of the project's side (of the
    // reference case) ended: whether its answer and what it left are right;
    // empty when they are, else why not.
    std::function<QString(const QString& answer)> check;
    std::function<QString(const QString& answer)> referenceCheck;
    bool warmUp = false;                  // read-only work: one untimed run of each side first
    QString unavailable;                  // why the case cannot run on this machine
};

}
