/*
 * Keeps the open work areas in a map keyed by lower-cased alias, so one alias holds at most one
 * area. The map owns them; callers get raw pointers, which die when the area is closed or its
 * alias is used again. Opening or closing moves the generation, which tells holders to look a
 * pointer up afresh.
 */
#include "store/workspace.h"

#include <cctype>

namespace store {

namespace {

std::string keyOf(const std::string& alias) {
    std::string k = alias;
    for (char& c : k)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

}  // namespace

WorkArea* Workspace::use(const std::string& alias, const std::string& path, OpenMode mode) {
    // The old area goes first, so a refused or throwing open leaves the alias with no area.
    close(alias);
    ++m_generation;
    auto area = std::make_unique<WorkArea>();
    if (!area->open(path, mode, alias))
        return nullptr;
    WorkArea* result = area.get();
    m_areas[keyOf(alias)] = std::move(area);
    return result;
}

WorkArea* Workspace::find(const std::string& alias) const {
    const auto it = m_areas.find(keyOf(alias));
    return it == m_areas.end() ? nullptr : it->second.get();
}

WorkArea& Workspace::get(const std::string& alias) const {
    WorkArea* area = find(alias);
    if (area == nullptr)
        throw StoreError(alias, "no work area open under this alias");
    return *area;
}

std::vector<WorkArea*> Workspace::areas() const {
    std::vector<WorkArea*> open;
    open.reserve(m_areas.size());
    for (const auto& [alias, area] : m_areas)
        open.push_back(area.get());
    return open;
}

void Workspace::close(const std::string& alias) {
    const auto it = m_areas.find(keyOf(alias));
    if (it == m_areas.end())
        return;
    ++m_generation;
    // Out of the map before closing, so a throw from close leaves no entry behind.
    std::unique_ptr<WorkArea> area = std::move(it->second);
    m_areas.erase(it);
    area->close();
}

void Workspace::closeAll() {
    ++m_generation;
    auto areas = std::move(m_areas);
    m_areas.clear();
    // A StoreError does not stop the loop; the first alias in key order is reported at the end.
    std::string firstError;
    for (auto& [alias, area] : areas) {
        try {
            area->close();
        } catch (const StoreError&) {
            if (firstError.empty())
                firstError = alias;
        }
    }
    if (!firstError.empty())
        throw StoreError(firstError, "could not be closed cleanly");
}

Workspace& workspace() {
    static Workspace instance;
    return instance;
}

}  // namespace store
