// The files of a run that no other name of the run may stand for.
//
// qir42 writes fixed names in its working directory: the scratch files TAPE11.QIR,
// TAPE11.DAT, TAPE12.QIR, TAPEB.QIR, TAPEBB.QIR, TAPEC.QIR and TAPED.QIR (deleted at the
// end), the plot file PLFIL.QIR, the ground tables SOMD.QIR and SOMGN3D.QIR with their
// generations (SOMD1.QIR, ...), and the Green's function file NGFD.QIR. A listing under
// one of those names would be overwritten or deleted by the run itself, so the dialogue
// refuses it, as it refuses the deck's own name; a plot file may not take one either.
//
// The deck and the listing, once open, are protected: no table, Green's function or
// plot file of the run replaces them, whatever name a card gives (the same file is
// recognised by device and inode, whatever the spelling).
#pragma once

#include <string>

namespace qir42 {

// When path names, in the working directory, one of the files qir42 writes there under
// its own names: a short description of that file ("a scratch file", ...); else empty.
std::string own_file_kind(const std::string& path);

// Records the file now under path (the deck, the listing) as one the run must not replace.
void protect_run_file(const std::string& path);
// Whether path names a protected file.
bool is_protected_run_file(const std::string& path);
// Forgets the protected files (a new run in the same process).
void clear_protected_run_files();

}  // namespace qir42
