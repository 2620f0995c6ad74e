#pragma once

// The reorganisation window: rebuilds the index files of the contacts and message tables,
// packing them first when asked, then ends the program.
namespace environment {

void WN_REORGANIZA();       // opens janelareorganiza (or brings it to the front)
void WN_FECHAREORGANIZA();  // closes it; the tables stay as they are
void WN_PROCORGANIZA();     // runs the reorganisation and ends the program

}  // namespace environment
