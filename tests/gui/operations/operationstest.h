#pragma once

#include "core/paths/path.h"
#include "core/tasks/abstracttask.h"
#include "core/tasks/transferitemstask.h"
#include "gui/operations/operations.h"

#include "guitest.h"
#include "temptree.h"

#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

namespace OB::Test {

// A test of operation requests: translations, a temporary folder, a shown
// widget as the requests' parent, and the started tasks caught on demand.
class OperationsTest : public GuiTest
{
protected:
    void initFunction() override
    {
        m_dir = std::make_unique<TempTree>();
        QVERIFY(m_dir->isValid());
        m_widget = std::make_unique<QWidget>();
        m_widget->show();
    }

    void cleanupFunction() override
    {
        Operations::setTaskStarter({});
        m_started.clear();
        m_widget.reset();
        m_dir.reset();
    }

    QString file(const QString& name) const { return m_dir->path(name); }

    // The tasks go to the test instead of running; with a parent given,
    // each must be started over it.
    void catchTasks(const QWidget* expectedParent = nullptr)
    {
        Operations::setTaskStarter([this, expectedParent](AbstractTask* task, QWidget* parent) {
            if (expectedParent)
                QCOMPARE(parent, expectedParent);
            m_started.emplace_back(task);
        });
    }

    TransferItemsTask* onlyStartedTask() const
    {
        return m_started.size() == 1 ? dynamic_cast<TransferItemsTask*>(m_started.front().get()) : nullptr;
    }

    std::unique_ptr<TempTree> m_dir;
    std::unique_ptr<QWidget> m_widget;
    std::vector<std::unique_ptr<AbstractTask>> m_started;
};

}
