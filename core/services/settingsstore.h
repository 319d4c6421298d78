#pragma once

#include <QBasicTimer>
#include <QSettings>
#include <QString>

#include <atomic>

class QEvent;

namespace OB {

// The program's settings store: the toolkit's own, watched as it writes its
// file. The toolkit writes on its own schedule (an event after changes, and
// when the store goes) and keeps its first failure without a word: the first
// one of a run is told through saveFailed(), and one still in the way at the
// end is logged, as nobody can be asked any more.
//
// The write after changes waits for the next turn of the event loop with
// nothing else to do first: the toolkit's event comes right after the change,
// before what the change caused is shown, and writing the file (reading it
// again, a lock file, a new file put in place) would hold the GUI thread that
// much longer at once.
class SettingsStore : public QSettings
{
    Q_OBJECT

public:
    explicit SettingsStore(QObject* parent = nullptr);
    ~SettingsStore() override;

    // Writes what is pending; false when the file could not be written, now
    // or before in this run.
    bool save();
    // Why the file cannot be written, as the system says it when it can.
    QString failureReason() const;

signals:
    // The first failure to write the file in this run, from the thread that
    // wrote: the file and why.
    void saveFailed(const QString& fileName, const QString& reason);

protected:
    bool event(QEvent* event) override;

private:
    // What keeps the file from being written now; empty when nothing is seen.
    QString obstacle() const;
    bool checkSaved();

    QBasicTimer m_writeTimer;
    std::atomic_bool m_failureTold{false};
};

}
