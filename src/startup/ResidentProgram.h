#pragma once

namespace cv {

// The resident program: one per user session, it watches for the activation gesture and opens the search
// panel. Returns the process's exit status.
int runResidentProgram(int argc, char* argv[]);

}  // namespace cv
