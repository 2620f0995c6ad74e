#pragma once

// The configuration window: the company name and the data folder of the settings file. Leaving it
// saves both and ends the program, which reads them again at its next start.
namespace environment {

void WN_CONFIGAGENDA();       // opens janelaconfigagenda (or brings it to the front)
void WN_FECHACONFIGAGENDA();  // saves and ends the program; when the file cannot be written, says
                              // so and leaves the window open

}  // namespace environment
