/*
 * Tells a browse whether the current record is hidden and what a field shows as text. Both answers
 * fetch the work area anew through area(), so they follow a table reopened under the alias.
 */
#include "forms/work_area_source.h"

#include "platform/blanks.h"
#include "platform/codepage.h"
#include "platform/date_rules.h"

namespace forms {

bool WorkAreaSource::hidden() const {
    if (!store::deletedHidden()) {
        return false;
    }
    const store::WorkArea& a = area();
    // At the end of the file there is no current record whose deletion mark could count.
    return !a.eof() && a.deleted();
}

QString WorkAreaSource::fieldText(std::string_view field) const {
    const store::WorkArea& a = area();
    const int index = a.fieldIndex(field);
    // An unknown field shows as empty text, not as an error.
    if (index < 0) {
        return {};
    }
    switch (a.fields()[static_cast<std::size_t>(index)].type) {
        case store::FieldType::Character:
            return platform::fromAnsi(a.getC(field));
        case store::FieldType::Numeric:
            // The stored characters are shown without conversion to a number, so the decimals stay
            // as written.
            return platform::trimBlanks(platform::fromAnsi(a.getRaw(index)));
        case store::FieldType::Date: {
            const QDate date = platform::dateFromStored(a.getD(field));
            return date.isValid() ? platform::formatDate(date) : QString();
        }
    }
    return {};
}

}  // namespace forms
