#pragma once

// The spacings of every layout, in pixels, as multiples of the style's
// vertical layout spacing, which is asked again at every call so that they
// follow a change of style or font.
class Spacing
{
public:
    Spacing() = delete;

    // Rounded half away from zero.
    static int relative(double factor);
    static int large();
    static int normal();
    static int small();
    // Keeps what the layout has.
    static int asParent();
};
