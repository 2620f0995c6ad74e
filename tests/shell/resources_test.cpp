// The pictures compiled into the executable: every name is there, at its fixed size.
#include <gtest/gtest.h>
#include <QIcon>
#include <QImage>
#include <QString>

namespace {

struct Picture {
    const char* name;
    int width;
    int height;
};

// Sizes are checked one by one because they differ: most are 32 by 32, but BMPNOVO is 33 by 33 and
// the icon 16 by 16. A missing picture stops the test with its name, as its size would mean
// nothing.
TEST(Resources, EveryPictureHasItsSize) {
    const Picture pictures[] = {
        {":/BMPFINALIZA", 32, 32}, {":/BMPNOVO", 33, 33},    {":/BMPEDITA", 32, 32},
        {":/BMPCONSULTA", 32, 32}, {":/BMPEXCLUI", 32, 32},  {":/BMPPESQ", 32, 32},
        {":/BMPRECADO", 24, 24},   {":/BMPAGENDA", 32, 32},  {":/BMPPRINT", 32, 32},
        {":/BMPGRAVA", 32, 32},    {":/BMPCANCELA", 32, 32}, {":/BMPWHATS", 16, 16},
        {":/BMPRETORNA", 20, 20},  {":/ICONEAB", 16, 16},
    };
    for (const Picture& p : pictures) {
        QImage image(QString::fromLatin1(p.name));
        ASSERT_FALSE(image.isNull()) << p.name;
        EXPECT_EQ(image.width(), p.width) << p.name;
        EXPECT_EQ(image.height(), p.height) << p.name;
        EXPECT_TRUE(image.hasAlphaChannel()) << p.name;
    }
}

TEST(Resources, AnimationHasEightDistinctFrames) {
    // Starts as a null image, so frame 1 differs from it without effort; from frame 2 on, the
    // comparison is with the frame just before.
    QImage previous;
    for (int i = 1; i <= 8; ++i) {
        QImage frame(QStringLiteral(":/DORIXAVI/%1").arg(i));
        ASSERT_FALSE(frame.isNull()) << i;
        EXPECT_EQ(frame.size(), QSize(150, 50)) << i;
        EXPECT_NE(frame, previous) << i;
        previous = frame;
    }
    // Frame numbers start at 1, and the absence of a ninth fixes the length at eight.
    EXPECT_TRUE(QImage(QStringLiteral(":/DORIXAVI/9")).isNull());
}

}  // namespace
