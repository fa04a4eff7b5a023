// libFuzzer target: the S3M loader on arbitrary bytes, then a bounded run
// of the player over what loaded.
#include "audio/s3m.h"
#include "pc/machine.h"
#include "songrun.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pc::reset();
    memfile::create("s3mload");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    static const SongPlayer<S3M> s3m{LoadS3M,   FreeS3M,  S3MSize,    inits3m, S3MCommand,
                                     s3mplayer, s3m_data, s3m_volume, s3m_on};
    return load_and_play<S3M, s3m_errsize>(s3m, data, size);
}
