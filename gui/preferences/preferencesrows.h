#pragma once

#include "core/services/preferencesvalue.h"

#include <functional>
#include <initializer_list>
#include <utility>

class QAbstractButton;
class QLabel;
class QString;
class QWidget;

namespace OB {

class CheckBox;
class FormLabel;
class LineLabel;

// Pieces the preferences pages build their rows from. Every text given as a
// source is translated in the named context, now and after each language
// change, for as long as its widget lives.
class PreferencesRows
{
public:
    PreferencesRows() = delete;

    static FormLabel* label(const char* context, const char* source);
    static FormLabel* label(std::function<QString()> text);
    // "Label (experimental)", the pattern itself untranslated.
    static FormLabel* experimentalLabel(const char* context, const char* source);
    static LineLabel* unitLabel(const char* context, const char* source);
    static void bindText(QLabel* label, const char* context, const char* source);
    static CheckBox* checkBox(const char* context, const char* source);
    static void bindText(QAbstractButton* button, const char* context, const char* source);
    static void bindToolTip(QWidget* widget, const char* context, const char* source);

    // Several controls side by side, without margins, handed to the page as
    // one widget; each with its stretch factor, a null widget a stretch.
    static QWidget* row(std::initializer_list<std::pair<QWidget*, int>> items);

    // Stores the value, then tells the views, which re-read the preferences.
    template <class T, class S>
    static void setAndNotify(PreferencesValue<T, S>& value, const T& v)
    {
        value.setValue(v);
        notifyChanged();
    }
    static void notifyChanged();
};

}
