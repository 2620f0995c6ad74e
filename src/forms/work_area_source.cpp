#include "forms/work_area_source.h"

#include "platform/codepage.h"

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
            const std::string d = m_area.getD(field);
            if (d.size() != 8) {
                return {};
            }
            return platform::fromAnsi(d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4));
        }
    }
    return {};
}

}  // namespace forms
