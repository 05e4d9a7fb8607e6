#pragma once
#include <fstream>
#include <sstream>
#include <string>

// Whole-file helpers for tests that look at the record on disk.
namespace files {

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A highscore log as the game writes it.
inline std::string log(int distance, int points, const std::string& time) {
    return "[HIGHSCORE]\ndistance=" + std::to_string(distance) +
           "\npoints=" + std::to_string(points) + "\ntime=" + time + "\n";
}

} // namespace files
