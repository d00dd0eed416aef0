/*
 * Drives the OLED tab of models 2 and 11 with clicks, slider notifications and a clock the tests
 * advance, then compares three things: the profile record, the controls and the messages the spy
 * logged. In the fixture tests OpenOled comes first, because the helpers work on the page it
 * opens. Values written straight into the record reach the controls only through
 * RefreshFromProfile, whereas clicks and released sliders update the record themselves. Tests that
 * loop over both models close the window at the end of each pass and expect the message counts to
 * start from zero again. The last test opens no window and inspects the built skin files.
 */
#include "settings/OledPage.h"

#include "SubPageFixture.h"
#include "link/events/OledFields.h"
#include "platform/dui/Button.h"
#include "platform/dui/Slider.h"
#include "platform/win/Folders.h"

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <numeric>

namespace velqor::test {
namespace {

// Shared state is the open sub-page, the spy's log and the clock. Helpers that read the record go
// through Fields, and those that read controls look them up by skin name, so the same test body
// serves both models.
class OledPageTest : public SubPageTest<OledPageUI> {
protected:
    // Opens model 2's or 11's device page on its OLED tab; the spy stands in for the main
    // window and runs the countdown's ticks as the device page does.
    OledPageUI& OpenOled(int number) {
        OpenSubPage(number, "oled");
        EXPECT_TRUE(Click(Name("option_oeld")));
        spy.keepTimer = [this](win::UINT_PTR id) {
            // Answers true for the countdown timer alone, after running its tick by hand; any
            // other timer gets false and no tick.
            if (id != Descriptor().TimerId(Descriptor().timers.oledCountdown))
                return false;
            subPage->OnCountdownTick();
            return true;
        };
        // Positions are valid only after a layout pass, and both the clicks and the geometry
        // checks in the tests depend on them.
        dui::driver::Layout(Manager());
        return *subPage;
    }
    // Callers pass a generic lambda because the two models can keep these fields in different
    // record types. A failed ASSERT leaves only this helper, not the calling test, so after a
    // failure Pixels returns an empty vector.
    template <class F>
    void Fields(F&& f) {
        ASSERT_TRUE(WithOledProfile(*subPage->profile, std::forward<F>(f)));
    }
    std::vector<std::uint8_t> Pixels() {
        std::vector<std::uint8_t> pixels;
        Fields([&](auto& p) { pixels.assign(std::begin(p.oledPixels), std::end(p.oledPixels)); });
        return pixels;
    }
    // Pixels hold 0 or 1, so their sum is the number that are lit.
    int Lit() {
        const auto pixels = Pixels();
        return std::accumulate(pixels.begin(), pixels.end(), 0);
    }
    // Boxes are numbered in the same order as oledPixels, so k serves both as control number and
    // as array index.
    dui::CCheckBoxUI* Box(int k) {
        return Get<dui::CCheckBoxUI>(QStringLiteral("ms_%1_check_oled_%2").arg(model).arg(k));
    }
    bool Checked(const char* suffix) { return Get<dui::CCheckBoxUI>(Name(suffix))->GetCheck(); }
    QString Label() { return Control("label_jishi")->GetText(); }
    // A running countdown's label is a translated prefix followed directly by the time, written
    // like "1: 00: 00" with a blank after each colon.
    QString Left(const char* time) { return Text("buzz_14_text") + QLatin1String(time); }
    std::size_t CountdownEnds() {
        // Posted messages wait in the event queue; without this the count could miss an end that
        // was just announced.
        QCoreApplication::processEvents();
        return spy.Of(Descriptor().MessageId(page_message::WM_OLED_COUNTDOWN_END), 0).size();
    }
    // Every request the sub-page posted so far.
    std::size_t AllRequests() {
        QCoreApplication::processEvents();
        // Matches on the message id and ignores which request it carries. A zero here therefore
        // rules out requests of every kind, while Requests counts one kind only.
        const win::UINT id = Descriptor().MessageId(page_message::WM_DEVICE_REQUEST);
        return static_cast<std::size_t>(std::ranges::count_if(
            spy.log, [id](const MainWindowSpy::Logged& entry) { return entry.message == id; }));
    }
    // Setting the value alone tells the page nothing, so the matching notification is sent by
    // hand: the MOVE type stands for a drag still in progress, the other for letting go.
    void SetSlider(const QString& name, int value, bool released) {
        auto* slider = Get<dui::CSliderUI>(name);
        ASSERT_NE(slider, nullptr) << name.toStdString();
        slider->SetValue(value);
        Manager().SendNotify(slider, QLatin1String(released ? dui::DUI_MSGTYPE_VALUECHANGED
                                                            : dui::DUI_MSGTYPE_VALUECHANGED_MOVE));
    }
    QString WritePicture(const QString& name, const QImage& image) {
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QString WriteBytes(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        // The file closes when this local goes out of scope, so the bytes are on disk before a
        // test uses the returned path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The directory and its pictures are deleted with the fixture, so no test sees another's
    // files.
    QTemporaryDir files;
};

TEST_F(OledPageTest, EachBoxShowsItsPixelAndDrawingEditsOnlyTheRecord) {
    struct Case {
        int x, y, box, column;
    };
    // The four corners of the 126 by 80 screen. Pixels run down a strip of eight rows, then on to
    // the next column: box = ((y / 8) * 126 + x) * 8 + y % 8. For (0, 79) that is (9 * 126 + 0) *
    // 8 + 7 = 9079, in column 1134.
    const Case cases[] = {
        {0, 0, 0, 0}, {125, 0, 1000, 125}, {0, 79, 9079, 1134}, {125, 79, 10079, 1259}};
    for (int number : {2, 11}) {
        OpenOled(number);
        for (const Case& c : cases) {
            const std::string what =
                "model " + std::to_string(number) + ", box " + std::to_string(c.box);
            dui::CCheckBoxUI* box = Box(c.box);
            ASSERT_NE(box, nullptr) << what;
            EXPECT_EQ(box->GetParent()->GetName(),
                      QStringLiteral("ms_%1_ver_oled_%2").arg(number).arg(c.column))
                << what;
            // The grandparent is the strip of eight rows, so row 79 belongs to strip 79 / 8 = 9.
            EXPECT_EQ(box->GetParent()->GetParent()->GetName(),
                      QStringLiteral("ms_%1_hor_oled_%2").arg(number).arg(c.y / 8))
                << what;
            EXPECT_EQ(box->GetParent()->GetPos().width(), 4) << what;
            ASSERT_TRUE(Click(box->GetName())) << what;
            EXPECT_TRUE(box->GetCheck()) << what;
            EXPECT_EQ(Pixels()[static_cast<std::size_t>(c.box)], 1) << what;
            // Pixel (x, y) sits at x across and y down, one box per pixel.
            EXPECT_EQ(box->GetPos().left() - Box(0)->GetPos().left(), 4 * c.x) << what;
            EXPECT_EQ(box->GetPos().top() - Box(0)->GetPos().top(), 3 * c.y) << what;
        }
        // A second click on a lit box darkens it again. Four corners were lit, so three remain,
        // which also requires the record to have been dark when the page opened.
        ASSERT_TRUE(Click(Box(1000)->GetName()));
        EXPECT_EQ(Pixels()[1000], 0);
        EXPECT_EQ(Lit(), 3);
        EXPECT_EQ(AllRequests(), 0u) << "drawing sends nothing";
        EXPECT_TRUE(Timers(Descriptor().timers.oledSave).empty());

        // Goes the other way round, from record to boxes: the corners drawn before must go dark
        // and only 9079 light up once the page refreshes.
        Fields([](auto& p) {
            std::ranges::fill(p.oledPixels, 0);
            p.oledPixels[9079] = 1;
        });
        subPage->RefreshFromProfile();
        EXPECT_TRUE(Box(9079)->GetCheck());
        EXPECT_FALSE(Box(0)->GetCheck());
        CloseWindow();
    }
}

TEST_F(OledPageTest, ClearDarkensEveryPixelAndApplySendsWithTheLogoShown) {
    for (int number : {2, 11}) {
        OpenOled(number);
        // Starts from a fully lit screen with the logo flag off, so that clearing and applying
        // each have something visible to change.
        Fields([](auto& p) {
            std::ranges::fill(p.oledPixels, 1);
            p.vibrationFlags[3] = 0;
        });
        subPage->RefreshFromProfile();
        ASSERT_TRUE(Box(4321)->GetCheck());
        ASSERT_FALSE(Checked("check_show_logo"));
        ASSERT_TRUE(Click(Name("btn_clear_oled")));
        EXPECT_EQ(Lit(), 0);
        EXPECT_FALSE(Box(4321)->GetCheck());
        EXPECT_EQ(AllRequests(), 0u) << "clearing sends nothing";

        ASSERT_TRUE(Click(Name("btn_apply_oled")));
        // Applying turns on flag 3, which the logo box shows, and posts exactly one request, the
        // full REQ_APPLY.
        Fields([](auto& p) { EXPECT_EQ(p.vibrationFlags[3], 1); });
        EXPECT_TRUE(Checked("check_show_logo"));
        EXPECT_EQ(Requests(REQ_APPLY), 1u);
        EXPECT_EQ(AllRequests(), 1u);
        CloseWindow();
    }
}

TEST_F(OledPageTest, AnImportedPictureReplacesThePixelsPageByPage) {
    OpenOled(2);
    // 126 × 80, lit in the left half and in row 10 only.
    QImage picture(126, 80, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 63; ++x)
            picture.setPixel(x, y, 0xFFFFFFFF);
    }
    // Row 10 is the third row of the second strip. Lighting it alone in the right half shows up
    // any mix-up between rows and bits within a strip.
    for (int x = 63; x < 126; ++x)
        picture.setPixel(x, 10, 0xFFFFFFFF);
    chosenFile = WritePicture(QStringLiteral("left.png"), picture);
    ASSERT_TRUE(Click(Name("btn_load_image")));
    // The dialog never appears; the fixture records what was asked for in lastRequest and answers
    // with chosenFile.
    EXPECT_FALSE(lastRequest.save);
    EXPECT_EQ(lastRequest.filterName, "Image File");
    EXPECT_EQ(lastRequest.patterns, "*.png *.bmp *.jpg *.PNG *.BMP *.JPG");
    EXPECT_EQ(lastRequest.initialFolder, win::GetPictureDirectory());
    EXPECT_TRUE(QFileInfo(lastRequest.initialFolder).isDir());
    const auto pixels = Pixels();
    // Same index rule as the boxes: (100, 10) gives ((1 * 126) + 100) * 8 + 2 = 1810, and the row
    // below it 1811.
    const auto at = [](int x, int y) {
        return static_cast<std::size_t>(((y / 8) * 126 + x) * 8 + y % 8);
    };
    EXPECT_EQ(pixels[at(0, 0)], 1);
    EXPECT_EQ(pixels[at(62, 79)], 1);
    EXPECT_EQ(pixels[at(63, 79)], 0);
    EXPECT_EQ(pixels[at(100, 10)], 1);
    EXPECT_EQ(pixels[at(100, 11)], 0);
    // 63 columns of 80 rows make 5040, and the rest of row 10 adds 63, so 5103 pixels are lit.
    EXPECT_EQ(std::accumulate(pixels.begin(), pixels.end(), 0), 63 * 80 + 63);
    EXPECT_TRUE(Box(static_cast<int>(at(100, 10)))->GetCheck());
    EXPECT_FALSE(Box(static_cast<int>(at(100, 11)))->GetCheck());
    EXPECT_EQ(AllRequests(), 0u) << "importing sends nothing";
    ASSERT_TRUE(
        dui::driver::GrabToPng(*window, QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/oled_page_2.png")));

    // An empty path is how the fixture reports that the user closed the dialog without choosing.
    chosenFile.clear();
    ASSERT_TRUE(Click(Name("btn_load_image")));
    EXPECT_EQ(Pixels(), pixels) << "a cancelled dialog changes nothing";
}

TEST_F(OledPageTest, ABadPictureIsRefusedAndThePixelsStay) {
    OpenOled(11);
    // One lit pixel acts as a marker: a refused import that cleared or overwrote the picture would
    // lose it.
    Fields([](auto& p) { p.oledPixels[77] = 1; });
    const auto kept = Pixels();
    QByteArray png;
    {
        // A genuine PNG is encoded first so that the damaged file begins with a valid header and
        // breaks only partway through its data.
        QImage small(20, 20, QImage::Format_ARGB32);
        small.fill(Qt::white);
        const QString path = WritePicture(QStringLiteral("good.png"), small);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        png = file.readAll();
    }
    QImage wide(4097, 1, QImage::Format_ARGB32);
    wide.fill(Qt::white);
    // The first three cannot be decoded as pictures. The last is a well-formed PNG, 4097 pixels
    // wide and one high, so being readable is not enough to be accepted.
    const QString bad[] = {
        WriteBytes(QStringLiteral("damaged.png"), png.left(png.size() / 2) + QByteArray(40, 'x')),
        WriteBytes(QStringLiteral("empty.bmp"), {}),
        WriteBytes(QStringLiteral("notes.jpg"), "not a picture at all"),
        WritePicture(QStringLiteral("wide.png"), wide),
    };
    for (const QString& path : bad) {
        chosenFile = path;
        QString message;
        // The step has to be queued before the click, because the warning is shown and answered
        // while that click is being handled.
        RunSteps({Warning(&message)});
        ASSERT_TRUE(Click(Name("btn_load_image")));
        EXPECT_EQ(message, Text("picture_refused_text")) << path.toStdString();
        EXPECT_EQ(Pixels(), kept) << path.toStdString();
        EXPECT_TRUE(Box(77)->GetCheck()) << path.toStdString();
    }
    EXPECT_EQ(AllRequests(), 0u);
}

TEST_F(OledPageTest, ACountdownShowsEachSecondAndEndsOnceAfterItsLengthAndOneSecond) {
    OpenOled(2);
    EXPECT_FALSE(Control("hor_jishi")->IsVisible());
    EXPECT_EQ(Get<dui::CSliderUI>(Name("slider_jishi_timer"))->GetText(), "60");
    // Sixty minutes are 3600 seconds, and the first tick shows the full length. Tick n therefore
    // shows 3600 - (n - 1) seconds: tick 1 gives 1: 00: 00, tick 3600 gives 0: 00: 01, and tick
    // 3601 ends it.
    const std::int64_t start = clock.Now();
    ASSERT_TRUE(Click(Name("check_jishi")));
    Fields([](auto& p) { EXPECT_EQ(p.countdownOn, 1); });
    EXPECT_TRUE(Control("hor_jishi")->IsVisible());
    // Nothing is saved at the click itself; the save timer expires once within the next 500 ms.
    EXPECT_EQ(Timers(Descriptor().timers.oledSave).size(), 0u);
    Advance(500);
    EXPECT_EQ(Timers(Descriptor().timers.oledSave).size(), 1u) << "the change is saved";
    Advance(500);
    EXPECT_EQ(Label(), Left("1: 00: 00"));
    ASSERT_TRUE(dui::driver::GrabToPng(
        *window, QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/oled_page_2_countdown.png")));
    Advance(3599 * 1000);
    EXPECT_EQ(Label(), Left("0: 00: 01"));
    EXPECT_EQ(CountdownEnds(), 0u);
    EXPECT_TRUE(Checked("check_jishi"));
    Advance(1000);
    EXPECT_EQ(clock.Now() - start, 3601 * 1000);
    EXPECT_EQ(Label(), Text("buzz_15_text"));
    EXPECT_FALSE(Checked("check_jishi"));
    EXPECT_TRUE(Control("hor_jishi")->IsVisible()) << "the end text stays in view";
    Fields([](auto& p) { EXPECT_EQ(p.countdownOn, 0); });
    // Five more seconds pass so that a countdown ticking on after its end would announce a second
    // one.
    Advance(5000);
    EXPECT_EQ(CountdownEnds(), 1u);
    EXPECT_EQ(AllRequests(), 0u);
    EXPECT_EQ(Page().Model().TimerId(Descriptor().timers.oledCountdown), 538u);
}

TEST_F(OledPageTest, ANewLengthOrARefreshStartsARunningCountdownAfresh) {
    OpenOled(11);
    // Changing the length while no countdown runs only stores it. Starting then gives 90 * 60 =
    // 5400 seconds, and the eleventh tick shows 5390, which is 1: 29: 50.
    SetSlider(Name("slider_jishi_timer"), 90, true);
    Fields([](auto& p) { EXPECT_EQ(p.countdownMinutes, 90); });
    EXPECT_EQ(Get<dui::CSliderUI>(Name("slider_jishi_timer"))->GetText(), "90");
    ASSERT_TRUE(Click(Name("check_jishi")));
    Advance(1000);
    EXPECT_EQ(Label(), Left("1: 30: 00"));
    Advance(10 * 1000);
    EXPECT_EQ(Label(), Left("1: 29: 50"));
    // A drag is enough to restart a running countdown. The remaining seconds are reset at once to
    // 5 * 60 = 300, but the label keeps its old text until the first tick of the restarted timer,
    // a full second later.
    SetSlider(Name("slider_jishi_timer"), 5, false);
    EXPECT_EQ(subPage->countdownSeconds, 300);
    Advance(999);
    EXPECT_EQ(Label(), Left("1: 29: 50")) << "the timer starts again with the new length";
    Advance(1);
    EXPECT_EQ(Label(), Left("0: 05: 00"));
    Advance(20 * 1000);
    // Unlike starting by click or slider, a refresh shows the full length without waiting for a
    // tick, so the next tick already shows one second less.
    subPage->RefreshFromProfile();
    EXPECT_EQ(Label(), Left("0: 05: 00")) << "a refresh shows the full length at once";
    Advance(1000);
    EXPECT_EQ(Label(), Left("0: 04: 59"));
    ASSERT_TRUE(Click(Name("check_jishi")));
    EXPECT_FALSE(Control("hor_jishi")->IsVisible());
    // Ten minutes is twice the set length, so a countdown still running would have ended and
    // posted its message.
    Advance(600 * 1000);
    EXPECT_EQ(Label(), Left("0: 04: 59")) << "switched off, it stands still";
    EXPECT_EQ(CountdownEnds(), 0u);
}

TEST_F(OledPageTest, ALengthOfZeroEndsAtOnceButTellsTheMouseOnlyWhenItRan) {
    OpenOled(2);
    // With the switch off, the refresh shows the end text but posts no end message. The same
    // refresh with the switch on posts one and turns the switch off.
    Fields([](auto& p) {
        p.countdownMinutes = 0;
        p.countdownOn = 0;
    });
    subPage->RefreshFromProfile();
    EXPECT_EQ(Label(), Text("buzz_15_text"));
    EXPECT_EQ(CountdownEnds(), 0u) << "no countdown ran";
    Fields([](auto& p) { p.countdownOn = 1; });
    subPage->RefreshFromProfile();
    EXPECT_EQ(CountdownEnds(), 1u);
    Fields([](auto& p) { EXPECT_EQ(p.countdownOn, 0); });
    EXPECT_FALSE(Checked("check_jishi"));
    // Lengths that no slider gives, from a damaged file, end at once as well.
    for (std::int32_t minutes : {-5, std::numeric_limits<std::int32_t>::max()}) {
        // The limit value times 60 does not fit in 32 bits, and -5 minutes would be -300 seconds;
        // neither may leave a negative remainder to count down from.
        Fields([minutes](auto& p) { p.countdownMinutes = minutes; });
        subPage->RefreshFromProfile();
        EXPECT_GE(subPage->countdownSeconds, 0) << minutes;
    }
}

TEST_F(OledPageTest, AModeIsSentAtOnceAndAsksFirstWhileTheBatteryIsLow) {
    OpenOled(11);
    ASSERT_TRUE(Click(Name("option_buzz_4")));
    // Option n stands for mode n - 1, so option 4 stores 3 and option 2 stores 1.
    Fields([](auto& p) { EXPECT_EQ(p.vibrationMode, 3); });
    EXPECT_EQ(Requests(REQ_OPTION_PAIR), 1u);

    // Set directly here; in use it comes from the mouse's battery report.
    subPage->lowBatteryVibrationOff = 1;
    QString message;
    RunSteps({{QStringLiteral("warning"), [&](dui::CPaintManagerUI& pm) {
                   message = pm.FindControl(QStringLiteral("warning"))->GetText();
                   dui::driver::Click(pm, QStringLiteral("btn_cancel"));
               }}});
    ASSERT_TRUE(Click(Name("option_buzz_2")));
    EXPECT_EQ(message, Text("buzz_20_text"));
    Fields([](auto& p) { EXPECT_EQ(p.vibrationMode, 3); });
    // The click had already moved the selection, so cancelling must move it back to match the
    // unchanged mode.
    EXPECT_TRUE(Get<dui::COptionUI>(Name("option_buzz_4"))->IsSelected());
    EXPECT_FALSE(Get<dui::COptionUI>(Name("option_buzz_2"))->IsSelected());
    EXPECT_EQ(Requests(REQ_OPTION_PAIR), 1u) << "cancelled: nothing sent";

    RunSteps({Press("btn_ok", "warning")});
    ASSERT_TRUE(Click(Name("option_buzz_2")));
    Fields([](auto& p) { EXPECT_EQ(p.vibrationMode, 1); });
    EXPECT_EQ(Requests(REQ_OPTION_PAIR), 2u);
}

TEST_F(OledPageTest, StrengthsFollowTheirSlidersAndAreSentAfterTheDebounce) {
    OpenOled(11);
    // Strength 0 appears in three controls on model 11. Moving one updates the others: this slider
    // shows a value looked up in a table, 150 for 4, while slider_buzzy_1 shows the plain 4.
    SetSlider(QStringLiteral("ms_11_slider_buzzy"), 4, false);
    Fields([](auto& p) { EXPECT_EQ(p.vibrationStrength[0], 4); });
    EXPECT_EQ(Find(QStringLiteral("ms_11_slider_buzzy"))->GetText(), "150");
    EXPECT_EQ(Find(Name("slider_buzzy_1"))->GetText(), "4");
    EXPECT_EQ(Get<dui::CSliderUI>(Name("progress_buzz_1"))->GetValue(), 4);
    // The drag changes the record but starts no send; letting go starts the 500 ms wait that
    // delays it.
    EXPECT_TRUE(Timers(Descriptor().timers.vibrationApply).empty());
    SetSlider(QStringLiteral("ms_11_slider_buzzy"), 4, true);
    const std::int64_t released = clock.Now();
    Advance(600);
    const auto fired = Timers(Descriptor().timers.vibrationApply);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].timeMs, released + 500);
    EXPECT_EQ(Descriptor().TimerId(Descriptor().timers.vibrationApply), 685u);
    EXPECT_EQ(AllRequests(), 0u) << "the device page posts the request at the expiry";

    // Values outside the table show themselves.
    for (const auto& [value, shown] : {std::pair{0, "20"}, {9, "500"}, {12, "12"}, {-1, "-1"}}) {
        // The stored values 0 and 9 are looked up and show as 20 and 500, while 12 and -1 must not
        // index the table and appear as plain numbers.
        subPage->profile->As<XyProfile>()->vibrationStrength[0] = value;
        subPage->RefreshFromProfile();
        EXPECT_EQ(Find(QStringLiteral("ms_11_slider_buzzy"))->GetText(), shown) << value;
    }
    SetSlider(Name("slider_buzzy_3"), 7, true);
    Fields([](auto& p) { EXPECT_EQ(p.vibrationStrength[2], 7); });
    EXPECT_EQ(Find(Name("slider_buzzy_3"))->GetText(), "7");
    // A progress bar differs from the strength sliders: dragging it leaves the record at 2, and
    // only letting go stores the value and moves the paired slider.
    SetSlider(Name("progress_buzz_2"), 8, false);
    Fields([](auto& p) { EXPECT_EQ(p.vibrationStrength[1], 2); });
    SetSlider(Name("progress_buzz_2"), 6, true);
    Fields([](auto& p) { EXPECT_EQ(p.vibrationStrength[1], 6); });
    EXPECT_EQ(Get<dui::CSliderUI>(Name("slider_buzzy_2"))->GetValue(), 6);
}

TEST_F(OledPageTest, FeatureSwitchesAreSentWithTheDpiPacket) {
    for (int number : {2, 11}) {
        OpenOled(number);
        EXPECT_EQ(Control("ver_new_buzzy")->IsVisible(), number == 11)
            << "model 2 shows them once the mouse reports having them";
        subPage->ShowFeatureGroup(true);
        // The switches lie below the fold of the vibration column.
        dui::driver::Layout(Manager());
        // The wheel needs laid-out positions to find the column, and scrolling moves the switches,
        // so a layout is done both before and after it.
        ASSERT_TRUE(dui::driver::Wheel(Manager(), Name("ver_vibration"), -480));
        dui::driver::Layout(Manager());
        // The starting flags are copied instead of assumed, so the test checks that flags 0 and 2
        // flip and flag 1 stays, whatever the defaults are.
        std::array<int, 4> before{};
        Fields([&](auto& p) { std::ranges::copy(p.vibrationFlags, before.begin()); });
        ASSERT_TRUE(Click(Name("check_blow_buzzy")));
        ASSERT_TRUE(Click(Name("check_dpi_buzzy")));
        Fields([&](auto& p) {
            EXPECT_EQ(p.vibrationFlags[0], 1 - before[0]);
            EXPECT_EQ(p.vibrationFlags[1], before[1]);
            EXPECT_EQ(p.vibrationFlags[2], 1 - before[2]);
        });
        EXPECT_EQ(Checked("check_blow_buzzy"), before[0] == 0);
        EXPECT_EQ(Requests(REQ_DPI), 2u);
        CloseWindow();
    }
}

TEST_F(OledPageTest, RestoreWritesTheDefaultsAndSendsEverything) {
    for (int number : {2, 11}) {
        OpenOled(number);
        ASSERT_TRUE(Click(Name("check_jishi")));
        ASSERT_TRUE(Click(Name("option_buzz_4")));
        // Each value that restore resets is first moved away from its default, so a field that
        // restore skipped would show up. Pixel 5 is lit to prove the opposite for the picture.
        Fields([](auto& p) {
            std::ranges::fill(p.vibrationStrength, 9);
            std::ranges::fill(p.vibrationFlags, 0);
            p.vibrationFlags[0] = 1;
            p.countdownMinutes = 7;
            p.oledPixels[5] = 1;
        });
        // Choosing a mode has already posted a request, so the total is compared with this count
        // rather than with zero.
        const std::size_t before = AllRequests();
        ASSERT_TRUE(Click(Name("btn_restore_buzz")));
        // The default strength is the one default checked here that differs between the models.
        const std::int32_t strength = number == 2 ? 3 : 2;
        Fields([&](auto& p) {
            EXPECT_EQ(p.vibrationMode, 1);
            EXPECT_EQ(std::to_array(p.vibrationStrength),
                      (std::array{strength, strength, strength}));
            EXPECT_EQ(p.countdownMinutes, 60);
            EXPECT_EQ(p.countdownOn, 0);
            EXPECT_EQ(p.vibrationFlags[0], 0);
            EXPECT_EQ(p.vibrationFlags[1], 1);
            EXPECT_EQ(p.vibrationFlags[2], 1);
            EXPECT_EQ(p.vibrationFlags[3], 1);
            EXPECT_EQ(p.oledPixels[5], 1) << "the picture stays";
        });
        EXPECT_TRUE(Get<dui::COptionUI>(Name("option_buzz_2"))->IsSelected());
        EXPECT_EQ(Find(Name("slider_buzzy_1"))->GetText(), QString::number(strength));
        EXPECT_FALSE(Checked("check_jishi"));
        EXPECT_TRUE(Box(5)->GetCheck());
        EXPECT_EQ(AllRequests(), before + 1);
        EXPECT_EQ(Requests(REQ_APPLY), 1u);
        // Two seconds are enough to tell: a countdown still running would have dropped below the
        // full hour by its second tick.
        Advance(2000);
        EXPECT_EQ(Label(), Left("1: 00: 00")) << "the countdown stopped at its full length";
        if (number == 11) {
            ASSERT_TRUE(dui::driver::GrabToPng(
                *window, QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/oled_page_11.png")));
        }
        CloseWindow();
    }
}

TEST_F(OledPageTest, TheDevicePageRunsTheCountdownAndPassesOnTheMousesReports) {
    OpenOled(2);
    // With the spy's callback removed and the sub-page pointed at the real window, ticks and end
    // messages take the full route through the device page.
    spy.keepTimer = nullptr;
    subPage->mainWindow = window->GetHWND();
    SetSlider(Name("slider_jishi_timer"), 1, true);
    ASSERT_TRUE(Click(Name("check_jishi")));
    Advance(1000);
    EXPECT_EQ(Label(), Left("0: 01: 00"));
    Advance(60 * 1000);
    EXPECT_EQ(Label(), Text("buzz_15_text"));
    EXPECT_FALSE(Checked("check_jishi"));

    // The mouse's reports reach the sub-page through the device page.
    const auto report = [&](std::uint16_t type, std::uint16_t value) {
        Post(Descriptor().MessageId(page_message::WM_DRIVER_EVENT), type << 8 | Descriptor().tag,
             value);
        dui::driver::Layout(Manager());
    };
    report(0x11, 3);
    EXPECT_TRUE(Get<dui::COptionUI>(Name("option_buzz_4"))->IsSelected());
    EXPECT_EQ(subPage->lowBatteryVibrationOff, 0);
    EXPECT_FALSE(Control("ver_new_buzzy")->IsVisible());
    // The high byte is the charge and bit 0x10 announces the switches. At 15 % vibration is forced
    // to mode 0, which selects option 1.
    report(0x40, 15 << 8 | 0x10); // 15 %, with the newer switches
    EXPECT_EQ(subPage->lowBatteryVibrationOff, 1);
    EXPECT_TRUE(Get<dui::COptionUI>(Name("option_buzz_1"))->IsSelected());
    Fields([](auto& p) { EXPECT_EQ(p.vibrationMode, 0); });
    EXPECT_TRUE(Control("ver_new_buzzy")->IsVisible());
    // Without bit 0x10 the switches are hidden again, so their visibility follows the latest
    // report and is not remembered.
    report(0x40, 80 << 8);
    EXPECT_EQ(subPage->lowBatteryVibrationOff, 0);
    EXPECT_FALSE(Control("ver_new_buzzy")->IsVisible());

    // The restore button beside the tabs (model 11) restores the shown sub-page.
    CloseWindow();
    OpenOled(11);
    // Moves the mode to 3 first, so that finding the default 1 afterwards proves the button had an
    // effect.
    ASSERT_TRUE(Click(Name("option_buzz_4")));
    ASSERT_TRUE(Click(Name("btn_restore_page")));
    Fields([](auto& p) { EXPECT_EQ(p.vibrationMode, 1); });
}

TEST(OledSkinTest, OnlyTheModelsWithAScreenHaveTheSkin) {
    for (const ModelDescriptor& m : kModelTable) {
        const QString skin =
            QStringLiteral(VELQOR_BUILT_RES_DIR "/MS/MS_%1/ms_%1_oledpage.xml").arg(m.number);
        // Checked in both directions: a model with the page must have the file, and a model
        // without it must not.
        EXPECT_EQ(QFileInfo::exists(skin), m.hasOledPage) << m.number;
        QFile file(skin);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Model 11's extra strength pair sits in a block inside the screen's block.
        const QByteArray text = file.readAll();
        // The closing quote is part of the search text; without it, looking for ms_11_slider_buzzy
        // would also match ms_11_slider_buzzy_1.
        EXPECT_TRUE(text.contains(QStringLiteral("ms_%1_slider_buzzy_1\"").arg(m.number).toUtf8()));
        EXPECT_EQ(text.contains(QStringLiteral("ms_%1_slider_buzzy\"").arg(m.number).toUtf8()),
                  m.hasXyDpi)
            << m.number;
        // Block markers starting like this belong to the skin's source and must be gone once it is
        // built.
        EXPECT_FALSE(text.contains("<!--@")) << m.number;
    }
}

} // namespace
} // namespace velqor::test
