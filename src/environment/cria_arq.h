#pragma once

namespace environment {

// Creates the tables that are missing in the data folder.
void CRIA_ARQ();

}  // namespace environment
