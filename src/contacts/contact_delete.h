#pragma once

namespace contacts {

// Deletes (marks) the contact highlighted in `browseagenda` after a yes/no question.
void WN_EXCLUITEL();

}  // namespace contacts
