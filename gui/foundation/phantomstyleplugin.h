#pragma once

#include <QStylePlugin>

namespace OB {

// Makes the program's widget style known to the toolkit by its name, built
// into the program: a program that wants it imports the plugin in its main
// source with Q_IMPORT_PLUGIN(PhantomStylePlugin).
class PhantomStylePlugin : public QStylePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "phantomstyleplugin.json")

public:
    QStyle* create(const QString& key) override;
};

}
