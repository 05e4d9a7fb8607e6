#include "LoopSettings.h"

#include <sstream>

#include "LoopPacer.h"
#include "RecordFile.h"

int LoopSettings::parseRate(const std::string& text) {
    if (text == "max")
        return LoopPacer::uncapped;
    // Digits only, and few enough that the value cannot overflow.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return unset;
    const int rate = std::stoi(text);
    if (rate == LoopPacer::uncapped)
        return rate;
    return rate >= LoopPacer::slowestRate && rate <= fastestRate ? rate : unset;
}

int LoopSettings::readRate(const std::string& path) {
    if (path.empty())
        return unset;
    // Read as safely as the highscore log: a FIFO or a device is no setting.
    RecordFile file(path);
    std::string content;
    if (file.read(content) != RecordFile::Status::Read)
        return unset;
    std::istringstream in(content);
    std::string line;
    int rate = unset;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("fps=", 0) == 0)
            rate = parseRate(line.substr(4));
    }
    return rate;
}
