#pragma once

#include "cpputils/singleton.h"

#include <QObject>

#include <functional>

namespace OB {

// Tells windows and widgets that the interface language changed, so that they
// set their texts again. Created once by the application; lives on the GUI
// thread.
class Translator : public QObject, public Singleton<Translator>
{
    Q_OBJECT

public:
    Translator();

    // Runs `retranslate` now and after every language change for as long as
    // `object` lives. The translator must exist.
    static void install(QObject* object, std::function<void()> retranslate);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void languageChanged();
};

}
