#include "forms/work_area_source.h"

#include "platform/codepage.h"
#include "platform/date_rules.h"

namespace forms {

bool WorkAreaSource::hidden() const {
    return store::deletedHidden() && !m_area.eof() && m_area.deleted();
}

QString WorkAreaSource::fieldText(std::string_view field) const {
    const int index = m_area.fieldIndex(field);
    if (index < 0) {
        return {};
    }
    switch (m_area.fields()[static_cast<std::size_t>(index)].type) {
        case store::FieldType::Character:
            return platform::fromAnsi(m_area.getC(field));
        case store::FieldType::Numeric:
            return platform::fromAnsi(m_area.getRaw(index)).trimmed();
        case store::FieldType::Date: {
            const QDate date = platform::dateFromStored(m_area.getD(field));
            return date.isValid() ? platform::formatDate(date) : QString();
        }
    }
    return {};
}

}  // namespace forms
