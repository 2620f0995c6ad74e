#pragma once

namespace contacts {

// The phone list: every contact of "agenda" in name order under a header with the company name and
// the column titles, A4 landscape, through the printer-choice box and the print preview. Returns
// after the preview has been closed; "agenda" is back on the record it stood on.
void WN_IMPAGENDA();

}  // namespace contacts
