// A file written under a hidden temporary name beside its final one and renamed
// only when complete, so no reader ever sees half a file.
#pragma once

#include <string>

class OutputFile {
  public:
    explicit OutputFile(std::string final_path);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the (empty) temporary file; false with `error` if the folder is not writable.
    bool create(std::string& error);
    const std::string& temporary_path() const { return temporary_; }
    bool commit(std::string& error);
    void discard();

  private:
    std::string final_, temporary_;
    bool pending_ = false;
};
