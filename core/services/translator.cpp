/*
 * Turns the application's LanguageChange event into the languageChanged signal, to which install()
 * ties the retranslate functions.
 */
#include "core/services/translator.h"

#include "cpputils/qtut.h"

#include <QCoreApplication>
#include <QEvent>

namespace OB {

Translator::Translator()
{
    QCoreApplication::instance()->installEventFilter(this);
}

void Translator::install(QObject* object, std::function<void()> retranslate)
{
    Q_ASSERT(retranslate);
    Q_ASSERT(instance());
    // `object` as the context ends the connection when it is destroyed.
    QtUt::connect(instance(), &Translator::languageChanged, object, retranslate);
    retranslate();
}

bool Translator::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application also sees events meant for other objects; without the check on
    // `watched` one language switch could emit the signal repeatedly.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        emit languageChanged();
    return false;
}

}
