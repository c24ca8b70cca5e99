// The toolkit's cases that need Qt's pictures: the built-in pictures are drawn with Qt
// (BuiltInImages.h) and pictures of forms are PNG files written and read with Qt's image
// formats; the Win32 back end draws neither yet.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <string>

#include "FixedScreen.h"
#include "TempFolder.h"
#include "platform/forms/BuiltInImages.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormImage.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/ToolkitForTesting_qt.h"

using namespace platform;
using testing_support::FixedScreen;

namespace {

class ToolkitQtTest : public ::testing::Test {
  protected:
    // Each case stops at once unless FixedScreen() succeeds. The numbers below take 15 form units
    // per pixel: 600 units is pixel 40, and a 3000 by 1500 form saves as 200 by 100.
    void SetUp() override { ASSERT_TRUE(FixedScreen()); }
};

}  // namespace

TEST_F(ToolkitQtTest, ImagesAreDrawnWithTheMaskTransparent) {
    Form form("frmPaint", 4000, 3000);
    ImageList& images = form.AddImageList("iml");
    images.SetImageSize(32, 32);
    images.Add("Check", BuiltInImage::Check);
    PictureBox& box = form.AddPictureBox("pic");
    box.Move(0, 0, 1500, 1500);
    box.SetBackColor(RGBColor(255, 255, 255));
    // The picture is drawn only from inside the paint handler, onto the box's own device context.
    // The handler's EXPECT also fails the case if Draw reports failure.
    box.onPaint = [&] { EXPECT_TRUE(images.Draw("Check", box.hDC(), 600, 600)); };  // at 40, 40
    form.Show();
    // The grab is taken after Show, so it holds what the paint handler drew over the white
    // background.
    const QImage grab = WidgetOf(box)->grab().toImage();

    const QImage check = DrawBuiltInImage(BuiltInImage::Check);
    int masked = 0, drawn = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QColor source = check.pixelColor(x, y);
            const QColor shown = grab.pixelColor(40 + x, 40 + y);
            // Source pixels in 128,0,128 are the mask. They must let the white back colour
            // through, and every other pixel must match the source exactly.
            if (source == QColor(128, 0, 128)) {
                EXPECT_EQ(shown, QColor(255, 255, 255)) << x << "," << y;
                ++masked;
            } else {
                EXPECT_EQ(shown, source) << x << "," << y;
                ++drawn;
            }
        }
    }
    // Both counts must be positive, so the built-in check picture has masked and drawn pixels and
    // neither branch was skipped.
    EXPECT_GT(masked, 0);
    EXPECT_GT(drawn, 0);
}

TEST_F(ToolkitQtTest, APictureOfAFormIsAPngFile) {
    testing_support::TempFolder folder;
    Form form("frmPicture", 3000, 1500);
    form.SetBackColor(RGBColor(192, 192, 192));
    form.Show();
    std::string problem;
    const std::string path = folder.Path() + "/form.png";
    ASSERT_TRUE(SaveFormImage(form, path, &problem)) << problem;
    QImage saved(QString::fromStdString(path));
    ASSERT_FALSE(saved.isNull());
    // 3000 by 1500 units saves as 200 by 100 pixels. The centre pixel 100,50 must hold the form's
    // grey back colour.
    EXPECT_EQ(saved.size(), QSize(200, 100));
    EXPECT_EQ(saved.pixelColor(100, 50), QColor(192, 192, 192));
    // A folder that does not exist makes the save fail and fills the problem text.
    EXPECT_FALSE(SaveFormImage(form, folder.Path() + "/missing/form.png", &problem));
    EXPECT_FALSE(problem.empty());
}
