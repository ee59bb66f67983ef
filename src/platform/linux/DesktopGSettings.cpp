#include <QColor>
#include <QFile>

#include "platform/linux/DesktopBackends.h"

namespace platform::detail {
namespace {

// One GSettings schema family: where the picture goes and how the placement is named.
struct GSettingsFlavour {
    QString schema;
    QStringList pictureKeys;  // written in order; a key the installed schema lacks is skipped
    bool pictureAsUri;
};

// A GVariant string literal, as the gsettings tool parses its value argument.
QString VariantString(const QString& text) {
    QString escaped = text;
    escaped.replace('\\', "\\\\").replace('\'', "\\'");
    return "'" + escaped + "'";
}

class GSettingsDesktop : public BufferedDesktop {
  public:
    explicit GSettingsDesktop(GSettingsFlavour flavour) : flavour_(std::move(flavour)) {}

  protected:
    void Show(const std::filesystem::path& bitmapFile, Placement placement) override {
        const QStringList keys =
            RunTool("gsettings", {"list-keys", flavour_.schema}).split('\n', Qt::SkipEmptyParts);
        ShowUnderFreshName(bitmapFile, [&](const std::filesystem::path& copy) {
            const QString picture = flavour_.pictureAsUri ? FileUrl(copy) : PathText(copy);
            Set("picture-options", VariantString(ByPlacement<QString>(placement, "centered",
                                                                      "stretched", "wallpaper")));
            if (BackgroundColour()) {
                Set("color-shading-type", VariantString("solid"));
                Set("primary-color", VariantString(BackgroundColour()->name()));
            }
            for (const QString& key : flavour_.pictureKeys) {
                if (keys.contains(key)) Set(key, VariantString(picture));
            }
        });
    }

  private:
    void Set(const QString& key, const QString& value) {
        RunTool("gsettings", {"set", flavour_.schema, key, value});
    }

    GSettingsFlavour flavour_;
};

}  // namespace

std::unique_ptr<Desktop> CreateGnomeDesktop() {
    return std::make_unique<GSettingsDesktop>(GSettingsFlavour{
        "org.gnome.desktop.background", {"picture-uri", "picture-uri-dark"}, true});
}

std::unique_ptr<Desktop> CreateCinnamonDesktop() {
    return std::make_unique<GSettingsDesktop>(
        GSettingsFlavour{"org.cinnamon.desktop.background", {"picture-uri"}, true});
}

std::unique_ptr<Desktop> CreateMateDesktop() {
    return std::make_unique<GSettingsDesktop>(
        GSettingsFlavour{"org.mate.background", {"picture-filename"}, false});
}

}  // namespace platform::detail
