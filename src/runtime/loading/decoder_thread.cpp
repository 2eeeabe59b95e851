/*
 * Runs a sound's decode function on a thread the sound owns, or returns false with the reason.
 */
#include "runtime/decoder_thread.h"

#include <system_error>
#include <thread>

#include "runtime/sound_start.h"

namespace {

bool refused = false;

}  // namespace

bool start_decoder_thread(Sound* sound, void (*decode)(Sound*), std::string& reason) {
    try {
        // Thrown as std::thread's own failure would be, so both reach the caller through one
        // catch.
        if (refused)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        sound->worker = std::thread(decode, sound);
        return true;
    } catch (const std::system_error& error) {
        reason = error.what();
        return false;
    }
}

void refuse_decoder_threads(bool refuse) {
    refused = refuse;
}
