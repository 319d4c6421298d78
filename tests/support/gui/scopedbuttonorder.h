#pragma once

#include <QDialogButtonBox>

namespace OB::Test {

// Makes the application style lay dialog buttons out in the given platform
// order until it goes, then puts back the Fusion style the tests start with.
class ScopedButtonOrder
{
public:
    explicit ScopedButtonOrder(QDialogButtonBox::ButtonLayout layout);
    ~ScopedButtonOrder();

    ScopedButtonOrder(const ScopedButtonOrder&) = delete;
    ScopedButtonOrder& operator=(const ScopedButtonOrder&) = delete;
};

}
