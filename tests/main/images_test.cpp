/*
 * Loads each listed PNG from the Qt resources; QImage is null both for a missing resource and for
 * data it cannot decode, and the failure message names the file.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "support/qtprinters.h"

namespace {

TEST(ImagesTest, EveryCompiledInImageLoads) {
    const char* const names[] = {"add_32.png",           "remove_32.png",  "edit_32.png",
                                 "save_32.png",          "folder_32.png",  "database_add_32.png",
                                 "page_blank_add_32.png", "right_arrow.png", "down_arrow.png"};
    for (const char* name : names) {
        const QImage image(QStringLiteral(":/morv/images/") + QLatin1String(name));
        EXPECT_FALSE(image.isNull()) << name;
    }
}

} // namespace
