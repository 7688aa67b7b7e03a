// The control ids of the wizard's child windows. Tools and tests find the controls by them, so
// an id, once given, keeps its meaning.
#pragma once

namespace qz::control {

enum Id : int {
    // The form.
    kBack = 100,
    kNext = 101,
    kCancel = 102,
    kSeparator = 103,
    kPageTitle = 104,     // the header band's title
    kPageSubtitle = 105,  // the header band's subtitle
    kHeaderLine = 106,
    // Picture pages: language, welcome, finish.
    kMainTitle = 110,
    kMainText = 111,
    kLanguageList = 112,
    kPublisherLabel = 113,
    kPublisherLink = 114,
    // Licence.
    kLicenseIntro = 120,
    kLicenseText = 121,
    kLicenseNote = 122,
    kLicenseAccepted = 123,
    // Readme.
    kReadmeIntro = 130,
    kReadmeText = 131,
    // User information.
    kUserInfoIntro = 140,
    kUserNameLabel = 141,
    kUserName = 142,
    kCompanyLabel = 143,
    kCompany = 144,
    kCustomInfoLabel = 145,
    kCustomInfo = 146,
    // Destination folder.
    kFolderPicture = 150,
    kFolderIntro = 151,
    kFolderHint = 152,
    kFolderGroup = 153,
    kFolder = 154,
    kBrowse = 155,
    kSpaceRequired = 156,
    kSpaceFree = 157,
    // Additional tasks.
    kTasksIntro = 160,
    kStartMenu = 161,
    kProgramGroupLabel = 162,
    kProgramGroup = 163,
    kDesktop = 164,
    kQuickLaunch = 165,
    kAssociate = 166,
    // Ready.
    kReadyIntro = 170,
    kSummary = 171,
    // Installing.
    kTask = 180,
    kCurrentFile = 181,
    kProgress = 182,
    // Finish.
    kLaunch = 190,
    kViewReadme = 191,
    kCustomRun = 192,
    kRestartGroup = 193,
    kRestartNow = 194,
    kRestartLater = 195,
};

}  // namespace qz::control
