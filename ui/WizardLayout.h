// Where everything of the wizard stands, in pixels at 96 dots per inch, inside the form's
// client area. Page controls of the header pages are given inside their page body, which
// starts kPageBodyTop below the top of the client area.
#pragma once

namespace qz::layout {

struct Box {
    int x, y, width, height;
    Box Below(int top) const { return {x, y + top, width, height}; }
};

inline constexpr int kClientWidth = 500;
inline constexpr int kClientHeight = 362;

// Regions.
inline constexpr Box kPicture{0, 0, 500, 314};        // the wizard picture of the picture pages
inline constexpr Box kHeaderBand{0, 0, 500, 58};      // white, with a line below it
inline constexpr Box kHeaderLine{0, 58, 500, 2};
inline constexpr Box kHeaderPicture{1, 1, 498, 55};   // stretched
inline constexpr Box kPageTitle{24, 5, 409, 20};      // bold, vertically centred
inline constexpr Box kPageSubtitle{40, 26, 393, 30};  // word-wrapped
inline constexpr int kPageBodyTop = 65;               // page bodies: 0,65 500x240
inline constexpr Box kSeparator{0, 314, 500, 2};
inline constexpr Box kBack{256, 328, 75, 23};
inline constexpr Box kNext{334, 328, 75, 23};
inline constexpr Box kCancel{415, 328, 75, 23};

// Picture pages (client coordinates).
inline constexpr Box kMainTitle{178, 18, 308, 71};
inline constexpr Box kMainText{178, 88, 308, 169};
inline constexpr Box kLanguageList{178, 110, 308, 21};
inline constexpr Box kPublisherLabel{178, 288, 80, 13};  // sized to its text
inline constexpr Box kPublisherLink{258, 288, 228, 13};  // sized to its text
inline constexpr Box kLaunch{178, 184, 308, 17};
inline constexpr Box kViewReadme{178, 208, 308, 17};
inline constexpr Box kCustomRun{178, 232, 308, 17};
inline constexpr Box kRestartGroup{178, 184, 308, 73};

// Licence (page body).
inline constexpr Box kLicenseIntro{40, 8, 420, 33};
inline constexpr Box kLicenseText{40, 48, 420, 161};
inline constexpr Box kLicenseNote{40, 213, 420, 26};
inline constexpr Box kLicenseAccepted{40, 220, 420, 18};
// Readme.
inline constexpr Box kReadmeIntro{40, 8, 420, 25};
inline constexpr Box kReadmeText{40, 40, 420, 193};
// User information.
inline constexpr Box kUserInfoIntro{40, 8, 420, 27};
inline constexpr Box kUserNameLabel{40, 40, 420, 13};
inline constexpr Box kUserName{40, 56, 420, 21};
inline constexpr Box kCompanyLabel{40, 88, 420, 13};
inline constexpr Box kCompany{40, 104, 420, 21};
inline constexpr Box kCustomInfoLabel{40, 136, 420, 13};
inline constexpr Box kCustomInfo{40, 152, 420, 21};
// Destination folder; the edit box and Browse lie inside the group box.
inline constexpr Box kFolderPicture{40, 8, 37, 37};
inline constexpr Box kFolderIntro{96, 10, 361, 39};
inline constexpr Box kFolderHint{40, 56, 420, 33};
inline constexpr Box kFolderGroup{40, 96, 420, 63};
inline constexpr Box kFolderInGroup{15, 24, 304, 21};
inline constexpr Box kBrowseInGroup{331, 23, 75, 23};
inline constexpr Box kSpaceRequired{40, 200, 420, 13};
inline constexpr Box kSpaceFree{40, 224, 420, 13};
// Additional tasks.
inline constexpr Box kTasksIntro{40, 5, 417, 37};
inline constexpr Box kStartMenu{40, 55, 420, 17};
inline constexpr Box kProgramGroupLabel{56, 78, 401, 13};
inline constexpr Box kProgramGroup{56, 97, 401, 21};
inline constexpr Box kDesktop{40, 134, 420, 17};
inline constexpr Box kQuickLaunch{40, 166, 420, 17};
inline constexpr Box kAssociate{40, 198, 420, 17};
// Ready.
inline constexpr Box kReadyIntro{40, 8, 420, 49};
inline constexpr Box kSummary{40, 64, 420, 169};
// Installing.
inline constexpr Box kTask{40, 8, 420, 13};
inline constexpr Box kCurrentFile{40, 32, 449, 13};
inline constexpr Box kProgress{40, 56, 420, 17};

}  // namespace qz::layout
