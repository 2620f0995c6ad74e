#pragma once

#include <QString>

// The library's About window: the maker's banner and data over the title of the program.
namespace funcoes {

// The maker's data shown in the window.
struct MakerData {
    QString name;
    QString email;
    QString contactPage;  // opened by a click on the e-mail address
    QString site;         // as shown
    QString siteAddress;  // opened by a click on the site
    QString phone;
    QString city;
    QString rightsBeforeYear;  // the rights line up to the year, which the window adds
    QString notice[4];         // the legal notice, line by line
};
const MakerData& makerData();

// Builds janelasobre for `title` ("Sistema" when empty or blank) and shows it modally.
void WN_SOBRE(const QString& title = QString());
// Releases janelasobre when it exists.
void WN_FECHASOBRE();

}  // namespace funcoes
