#include <malloc.h>

#include "qt/shell.h"

int main(int, char** argv) {
#ifdef M_MMAP_THRESHOLD
    // Texts of megabytes come and go. With a fixed threshold their buffers are mapped and given
    // back when freed; by default glibc raises the threshold after the first such free and keeps
    // the later ones in its heap, tens of megabytes the program no longer uses.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    return marvek::RunApplication(argv, marvek::MainWindowDescription());
}
