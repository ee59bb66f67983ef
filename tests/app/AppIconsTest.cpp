// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <string>
#include <vector>

#include "app/AppIcons.h"

namespace {

// Returns at the first pixel with non-zero alpha, so a fully transparent image counts as
// unpainted.
bool HasPaint(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) return true;
        }
    }
    return false;
}

struct NamedIcon {
    std::string name;
    QIcon icon;
};

// The kImageListCount list pictures plus the application icon, each with a label for failure
// messages.
std::vector<NamedIcon> AllIcons() {
    std::vector<NamedIcon> icons;
    for (int i = 0; i < kImageListCount; ++i)
        icons.push_back({"picture " + std::to_string(i), ImageListIcon(i)});
    icons.push_back({"application", ApplicationIcon()});
    return icons;
}

// Both ways Qt asks for a picture: as a pixmap (menus, tray, window icon) and painted in
// place (the buttons). Each role has its own picture.
TEST(AppIconsTest, EveryRoleDrawsItsOwnPictureAtSixteenPixels) {
    const std::vector<NamedIcon> icons = AllIcons();
    std::vector<QImage> drawn;
    for (const auto& [name, icon] : icons) {
        const QPixmap pixmap = icon.pixmap(QSize(16, 16));
        EXPECT_EQ(pixmap.size(), QSize(16, 16)) << name;
        EXPECT_TRUE(HasPaint(pixmap.toImage())) << name;

        // Filled transparent first, so HasPaint sees only what paint drew.
        QImage painted(16, 16, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        {
            // The painter ends with this scope, before the image is read.
            QPainter painter(&painted);
            icon.paint(&painter, painted.rect());
        }
        EXPECT_TRUE(HasPaint(painted)) << name;
        // One common format, because QImage equality also compares formats and would otherwise
        // hide or fake pixel differences.
        drawn.push_back(pixmap.toImage().convertToFormat(QImage::Format_ARGB32));
    }
    // Every pair is compared, so any two roles sharing a picture fail.
    for (size_t i = 0; i < drawn.size(); ++i) {
        for (size_t j = i + 1; j < drawn.size(); ++j) {
            EXPECT_NE(drawn[i], drawn[j]) << icons[i].name << " and " << icons[j].name;
        }
    }
}

}  // namespace
