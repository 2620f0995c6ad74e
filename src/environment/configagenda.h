#pragma once

// The configuration window: the company name and the data folder of the settings file. Leaving it
// saves both and ends the program, which reads them again at its next start.
namespace environment {

void WN_CONFIGAGENDA();       // opens janelaconfigagenda (or brings it to the front)
void WN_FECHACONFIGAGENDA();  // saves both keys (or, when the file cannot be written, neither and
                              // says so) and ends the program

}  // namespace environment
