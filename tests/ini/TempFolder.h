// A fresh folder for one test's files, removed with everything in it afterwards. Paths are UTF-8
// strings, as the program holds them, on every system.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

// The UTF-8 text of a path, and the path of a UTF-8 text; the narrow std::filesystem conversions
// use the ANSI code page on Windows.
inline std::string Utf8Of(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path PathOf(const std::string& strUtf8)
{
    return std::filesystem::path(std::u8string(strUtf8.begin(), strUtf8.end()));
}

class TempFolder
{
public:
    TempFolder()
    {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int nTry = 0; nTry < 100 && m_Path.empty(); ++nTry)
        {
            std::filesystem::path candidate = base / ("quillmere-ini-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error))
                m_Path = std::move(candidate);
        }
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_Path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const { return Utf8Of(m_Path / PathOf(name)); }
    const std::filesystem::path& Path() const { return m_Path; }
    std::string Text() const { return Utf8Of(m_Path); }

private:
    std::filesystem::path m_Path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(PathOf(path), std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(PathOf(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
