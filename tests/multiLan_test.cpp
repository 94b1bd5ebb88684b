// Message texts, the device language and the text style records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelpmorBase/shell/multiLan.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/System.h"
#include "support/shell_fakes.h"

using testsupport::ShellApp;

namespace {
// Texts that must stand exactly as given (typos included).
struct GivenText { const char* key; const char* en; const char* ko; const char* ch; const char* vn; };
// Compared byte for byte as UTF-8, so quote marks and line breaks count. Only the Korean texts
// have line breaks; the English and Korean ones use straight quotes around the name, the Chinese
// and Vietnamese ones curly quotes.
const GivenText kGiven[] = {
    {"noWifi", "Not founded Wi-Fi connection.", "Wi-Fi에 연결되어\n있지 않습니다.", "未连接wifi。", "Không có kết nối Wifi"},
    {"exit", "'Do you want to exit 'Hollowmere'?", "'홀로미어'를\n종료할까요?", "确定要关闭“Hollowmere”吗？", "Bạn có muốn kết thúc “Hollowmere” không?"},
    {"exit_just", "Exit 'Hollowmere'.", "'홀로미어'를\n종료합니다.", "关闭“Hollowmere”。", "Tắt ứng dụng “Hollowmere”."},
    {"download_apk", "Downloading installation package", "설치파일을\n다운로드하고 있습니다.", "正在下载安装文件。", "Đang tải file cài đặt."},
    {"download_preparing", "perparing for install...", "설치를 준비하고 있습니다.", "并准备进行安装。", "Đang chuẩn bị cài đặt."},
    {"update_qm_main", "Do you want to update 'Shelvo'?", "'Shelvo' 업데이트를\n진행하시겠습니까?", "确定要更新“Shelvo”吗？", "Bạn có muốn cập nhật “Shelvo” không?"},
};
}  // namespace

// One start of the app: the locale the platform reports, whether it runs in the simulator, the
// language expected, and whether the line about falling back to a default is expected in the log.
struct LocaleCase {
    const char* locale;
    bool simulator;
    const char* lan;
    bool printsLine;
};

class DeviceLanguage : public ::testing::TestWithParam<LocaleCase> {};

// Starts a whole shell for each case, since the language is settled during start() and then copied
// into the saved settings.
TEST_P(DeviceLanguage, FollowsTheLocaleByWholeCaseSensitiveCode) {
    const LocaleCase c = GetParam();
    ShellApp a;
    // Facts must be in place before start(), which reads them.
    a.options.facts.locale = c.locale;
    if (c.simulator) a.options.facts.environment = "simulator";
    // Created before start() so that a line printed while starting is caught.
    engine::LogCapture log;
    a.start();
    EXPECT_EQ(a.hub.texts.deviceLan, c.lan);
    // The line depends on the reported code and not on the outcome. "zh" prints it although it
    // ends as "ch", while "ko" in the simulator ends as "en" without it.
    EXPECT_EQ(log.contains("no avail lan so set default lan"), c.printsLine);
    // The text and narration settings start as the device language.
    const auto settings = fablorin::useJson::read(a.hub);
    EXPECT_EQ(settings["text"], c.lan);
    EXPECT_EQ(settings["voice"], c.lan);
}

// Only the exact codes ko, en, ch and vn are taken silently. "zh" and "vi" are turned into "ch"
// and "vn", and a code with a region or capitals, such as "ko-KR" or "KO", falls to "en". In the
// simulator the result is "en" even for "ko" and "zh".
INSTANTIATE_TEST_SUITE_P(Locales, DeviceLanguage,
                         ::testing::Values(LocaleCase{"ko", false, "ko", false},
                                           LocaleCase{"en", false, "en", false},
                                           LocaleCase{"ch", false, "ch", false},
                                           LocaleCase{"vn", false, "vn", false},
                                           LocaleCase{"ko-KR", false, "en", true},
                                           LocaleCase{"KO", false, "en", true},
                                           LocaleCase{"zh", false, "ch", true},
                                           LocaleCase{"zh-Hans", false, "en", true},
                                           LocaleCase{"vi", false, "vn", true},
                                           LocaleCase{"en-US", false, "en", true},
                                           LocaleCase{"fr", false, "en", true},
                                           LocaleCase{"", false, "en", true},
                                           LocaleCase{"ko", true, "en", false},
                                           LocaleCase{"zh", true, "en", true}));

TEST(MessageTexts, GivenTextsStandExactlyAsTheyAre) {
    const auto& t = fablorin::ML::texts();
    for (const GivenText& g : kGiven) {
        SCOPED_TRACE(g.key);
        // Stops the test at a missing key, because at() below would throw.
        ASSERT_TRUE(t.count(g.key));
        EXPECT_EQ(t.at(g.key).at("en"), g.en);
        EXPECT_EQ(t.at(g.key).at("ko"), g.ko);
        EXPECT_EQ(t.at(g.key).at("ch"), g.ch);
        EXPECT_EQ(t.at(g.key).at("vn"), g.vn);
    }
}

// Keys are matched letter for letter, so renaming one in the table without its callers shows up
// here. A new key that callers use should be added to this list.
TEST(MessageTexts, EveryKeyCallersAskForHasATextInAllFourLanguages) {
    const char* keys[] = {
        "alert_exit", "alert_firstPage", "alert_lastPage", "alert_level_1", "alert_download_book", "alert_record",
        "delete_ask", "delete_ing", "delete_done", "delete_not", "delete_ready", "delete_choose", "delete_check",
        "delete_end", "exit", "exit_just", "exit_restart", "noWifi", "plivet_books", "qm_r_all_name",
        "qm_s_all_name", "space_alert", "download", "download_apk", "download_ing", "download_done",
        "update_qm_main", "update_cancel_qm_main", "update_qm_r_all", "install_qm_r_all", "update_qm_s_all",
        "install_qm_s_all", "video_notReady", "alert_download_failed", "alert_connecting_toServer", "download_1",
        "download_2", "download_3", "download_preparing", "severProblem"};
    const auto& t = fablorin::ML::texts();
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(t.count(key));
        for (const char* lan : {"en", "ko", "ch", "vn"}) {
            // Checked before at() for the same reason as the key. The first gap ends the test, so
            // keys further down the list are not reported in that run.
            ASSERT_TRUE(t.at(key).count(lan)) << lan;
            EXPECT_FALSE(t.at(key).at(lan).empty()) << lan;
        }
    }
}

// move() looks for the key in the hub's own texts, first in the device language, then in English,
// and at last returns the key itself.
TEST(MessageTexts, MoveTakesTheDeviceLanguageThenEnglish) {
    ShellApp a;
    a.options.facts.locale = "ko";
    a.start();
    const std::string exitKo = fablorin::ML::move(a.hub, "exit");
    EXPECT_EQ(exitKo, "'홀로미어'를\n종료할까요?");  // two lines on a Korean device
    EXPECT_NE(exitKo.find('\n'), std::string::npos);

    // The entry has no Korean text, so on this Korean device only the English one can be returned.
    // It also shows that move() reads multiTexts at the time of the call, since the entry is added
    // after start().
    a.hub.texts.multiTexts["only_en"] = {{"en", "English only"}};
    EXPECT_EQ(fablorin::ML::move(a.hub, "only_en"), "English only");

    engine::LogCapture log;
    // An unknown key must still give something to show on screen, with a log line to tell which
    // text is lacking.
    EXPECT_EQ(fablorin::ML::move(a.hub, "no_such_key"), "no_such_key");
    EXPECT_TRUE(log.contains("multiLan : no text for no_such_key"));
}

// Each record has general values and, in specificData, maps from a number to a value for that
// number alone. A key that is absent is as much a part of the record as one that is present, so
// several checks are for missing keys and empty maps.
TEST(TextStyles, TheFiveRecordsHoldTheirValues) {
    fablorin::styleSet ss;
    // The font name is passed in here, and the last loop expects it in all five records.
    ss.init("font.ttc");
    EXPECT_EQ(ss.style_1.sh, 6);
    EXPECT_EQ(ss.style_1.fontSize, 23);
    EXPECT_EQ(ss.style_1.color, (fablorin::StyleRecord::Rgb{1, 1, 1}));
    EXPECT_EQ(ss.style_1.specificData.xs.at(4), 30);
    EXPECT_EQ(ss.style_1.specificData.ys.at(2), 10);
    EXPECT_EQ(ss.style_1.specificData.fontSize.at(1), 40);
    // Key 1 must be absent, not merely false. count() tests that without adding the key, as
    // operator[] would.
    EXPECT_FALSE(ss.style_1.specificData.justDown.count(1));
    EXPECT_TRUE(ss.style_1.specificData.justDown.at(3));
    EXPECT_EQ(ss.style_1.specificData.color.at(2), (fablorin::StyleRecord::Rgb{0.2f, 0.7f, 0.8f}));

    // The record's own justDown is separate from the map of the same name in specificData, which
    // stays empty for this style.
    EXPECT_TRUE(ss.style_2.justDown);
    EXPECT_EQ(ss.style_2.fontSize, 30);
    EXPECT_EQ(ss.style_2.specificData.fontSize.at(1), 50);
    EXPECT_TRUE(ss.style_2.specificData.justDown.empty());
    EXPECT_TRUE(ss.style_2.specificData.ys.empty());
    EXPECT_EQ(ss.style_2.specificData.color.at(1), (fablorin::StyleRecord::Rgb{1, 1, 0}));

    // Comparing the whole map also rules out extra keys, which checks through at() would let pass.
    EXPECT_EQ(ss.style_3.specificData.ys, (std::map<int, float>{{1, 50}, {2, 10}}));
    EXPECT_TRUE(ss.style_3.specificData.xs.empty());

    EXPECT_EQ(ss.style_normal.sh, 5);
    EXPECT_EQ(ss.style_normal.color, (fablorin::StyleRecord::Rgb{0, 0, 0}));
    EXPECT_TRUE(ss.style_normal.specificData.xs.empty());
    EXPECT_EQ(ss.style_board.sh, 30);
    EXPECT_TRUE(ss.style_board.justDown);

    // Values common to all five records. The sh value is left out because it differs: 6 for
    // style_1, 5 for style_normal and 30 for style_board.
    for (const auto* r : {&ss.style_1, &ss.style_2, &ss.style_3, &ss.style_normal, &ss.style_board}) {
        EXPECT_EQ(r->sw, 5);
        EXPECT_EQ(r->font, "font.ttc");
        EXPECT_EQ(r->align, "left");
        EXPECT_FALSE(r->bg);
    }
}

// Real system locale strings, as the environment gives them, to the language the app starts in.
struct SystemLocaleCase {
    const char* lang;   // LANG
    const char* plain;  // the platform's plain code
    const char* lan;    // the device language
};

// Takes real locale strings through both steps, first environment to plain code and then plain
// code to app language.
class SystemLocale : public ::testing::TestWithParam<SystemLocaleCase> {};

TEST_P(SystemLocale, GivesThePlainCodeAPhoneWould) {
    const SystemLocaleCase c = GetParam();
    // All four are cleared before LANG is set, as the first three take precedence over LANG in the
    // usual locale rules. A value left over from the machine running the test could otherwise
    // decide the result.
    const char* const vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* v : vars) {
        const char* old = std::getenv(v);
        // Copies the text at once, because the pointer from getenv may not survive the changes
        // that follow. An unset variable is kept as nullopt, apart from one set to an empty
        // string.
        saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        ::unsetenv(v);
    }
    ::setenv("LANG", c.lang, 1);
    const std::string plain = engine::System::localeLanguageFromEnvironment();
    // Put back before the checks, so that a failed one cannot leave the changed environment to
    // later tests in the same process.
    for (const auto& [v, old] : saved) {
        if (old) ::setenv(v.c_str(), old->c_str(), 1);
        else ::unsetenv(v.c_str());
    }
    EXPECT_EQ(plain, c.plain);
    // For "zh_TW.UTF-8" the plain code is "zh" and the app language "ch"; for "de_DE@euro" they
    // are "de" and "en".
    EXPECT_EQ(fablorin::multiLan::deviceLanguage(plain, false), c.lan);
}

// Region, encoding and modifier are all cut off, whether they follow '_', '-', '.' or '@'. "ko-KR"
// therefore gives "ko" here, while the same string handed straight to the shell in DeviceLanguage
// gives "en". "C.UTF-8" and "POSIX" name no language and count as "en".
INSTANTIATE_TEST_SUITE_P(Locales, SystemLocale,
                         ::testing::Values(SystemLocaleCase{"ko_KR.UTF-8", "ko", "ko"},
                                           SystemLocaleCase{"ko-KR", "ko", "ko"},
                                           SystemLocaleCase{"ko", "ko", "ko"},
                                           SystemLocaleCase{"zh-CN", "zh", "ch"},
                                           SystemLocaleCase{"zh_TW.UTF-8", "zh", "ch"},
                                           SystemLocaleCase{"zh-Hans-CN", "zh", "ch"},
                                           SystemLocaleCase{"vi-VN", "vi", "vn"},
                                           SystemLocaleCase{"vi_VN.UTF-8", "vi", "vn"},
                                           SystemLocaleCase{"en_US.UTF-8", "en", "en"},
                                           SystemLocaleCase{"en-GB", "en", "en"},
                                           SystemLocaleCase{"de_DE@euro", "de", "en"},
                                           SystemLocaleCase{"C.UTF-8", "en", "en"},
                                           SystemLocaleCase{"POSIX", "en", "en"}));

// A plain TEST may share this name with the fixture, since the parameterised cases are registered
// under Locales/SystemLocale.
TEST(SystemLocale, TheFirstOfALanguageListCounts) {
    EXPECT_EQ(engine::System::plainLanguageCode("ko:en_US"), "ko");
    // Capitals are lowered here, unlike in the device language step, where "KO" is not recognised.
    EXPECT_EQ(engine::System::plainLanguageCode("KO-kr"), "ko");
    // Without letters in front of the separator, or with a digit among them as in "1x_Y", there is
    // no code and the result is empty.
    EXPECT_EQ(engine::System::plainLanguageCode("-KR"), "");
    EXPECT_EQ(engine::System::plainLanguageCode("1x_Y"), "");
}
