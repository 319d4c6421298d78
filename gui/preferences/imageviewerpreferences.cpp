/*
 * Keeps the image viewer's settings reachable through one process-wide pointer and declares the
 * limits for their numeric keys. Loading and resetting walk the same list of values and emit
 * changed() after the last one, so listeners read a complete set.
 */
#include "gui/preferences/imageviewerpreferences.h"

#include "core/services/preferencekeys.h"

#include <limits>

namespace OB {

namespace {

ImageViewerPreferences* s_imageViewerPreferences = nullptr;

}

ImageViewerPreferences::ImageViewerPreferences()
{
    constexpr int unbounded = std::numeric_limits<int>::max();
    PreferenceKeys::declareRange(zoomStepPercent.key(), minimumZoomStepPercent, maximumZoomStepPercent);
    PreferenceKeys::declareRange(slideshowDelay.key(), minimumDelaySeconds, unbounded);
    PreferenceKeys::declareRange(hideToolbarsDelay.key(), minimumDelaySeconds, unbounded);
    PreferenceKeys::declareRange(imageOrder.key(), Unsorted, ByName);
    // A duration of 0 or less shows no transition; the page stores a
    // negative one as typed, an import as no transition.
    PreferenceKeys::declareRange(fadeOutMilliseconds.key(), 0, unbounded);
}

ImageViewerPreferences::~ImageViewerPreferences()
{
    // Another instance may have been set meanwhile, so only the current one clears the pointer.
    if (s_imageViewerPreferences == this)
        s_imageViewerPreferences = nullptr;
}

ImageViewerPreferences* ImageViewerPreferences::instance()
{
    return s_imageViewerPreferences;
}

void ImageViewerPreferences::setInstance(ImageViewerPreferences* preferences)
{
    s_imageViewerPreferences = preferences;
}

template <class F>
void ImageViewerPreferences::forEachValue(F&& f)
{
    // Both load() and reset() reach the values through this list; a setting missing here would be
    // neither read from the store nor put back to its default.
    f(imageOrder);
    f(fadeOutFadeIn);
    f(fadeOutMilliseconds);
    f(slideshowDelay);
    f(slideshowLoop);
    f(hideToolbarsDelay);
    f(zoomStepPercent);
}

void ImageViewerPreferences::load()
{
    forEachValue([](auto& value) { value.load(); });
    emit changed();
}

void ImageViewerPreferences::reset()
{
    // Saving also drops a key that holds the default as text.
    forEachValue([](auto& value) {
        value.setValue(value.defaultValue());
        value.save();
    });
    emit changed();
}

}
