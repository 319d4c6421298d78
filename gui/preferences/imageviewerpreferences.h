#pragma once

#include "core/services/preferencesvalue.h"

#include <QObject>

namespace OB {

// The image viewer's settings: one instance, owned by the application object
// and handed out by instance(). Writers change a value and then emit
// changed(); readers take the members.
class ImageViewerPreferences : public QObject
{
    Q_OBJECT

public:
    // Stored values outside the list load unchanged, so the type holds any int.
    enum ImageOrder : int {
        Unsorted = 0,
        ByName = 1,
    };
    Q_ENUM(ImageOrder)

    ImageViewerPreferences();
    ~ImageViewerPreferences() override;

    // The process's settings; null before their maker set them.
    static ImageViewerPreferences* instance();
    // The settings instance() hands out: the application object's, or a test's.
    static void setInstance(ImageViewerPreferences* preferences);

    // Reads every value from the store, then emits changed() once.
    void load();
    // Sets every value back to its default (removing its key), then emits changed() once.
    void reset();

    // The numbers the page takes; an import of preferences is held to them too.
    static constexpr int minimumZoomStepPercent = 1;
    static constexpr int maximumZoomStepPercent = 100;
    static constexpr int minimumDelaySeconds = 1;

    PreferencesValue<ImageOrder, int> imageOrder{QStringLiteral("Preferences/ImageViewer/ImageOrder"), ByName};
    PreferencesValue<bool> fadeOutFadeIn{QStringLiteral("Preferences/ImageViewer/FadeOutFadeIn"), true};
    PreferencesValue<int> fadeOutMilliseconds{QStringLiteral("Preferences/ImageViewer/FadeOutMilliseconds"), 500};
    PreferencesValue<int> slideshowDelay{QStringLiteral("Preferences/ImageViewer/SlideshowDelay"), 3};
    PreferencesValue<bool> slideshowLoop{QStringLiteral("Preferences/ImageViewer/SlideshowLoop"), true};
    PreferencesValue<int> hideToolbarsDelay{QStringLiteral("Preferences/ImageViewer/HideToolbarsDelay"), 2};
    PreferencesValue<int> zoomStepPercent{QStringLiteral("Preferences/ImageViewer/ZoomStepPercent"), 10};

signals:
    void changed();

private:
    template <class F>
    void forEachValue(F&& f);
};

}
