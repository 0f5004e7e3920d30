#pragma once
// Outside programs some tests use to check our files the way other software reads them: the
// DXF library's audit and Ghostscript. Tests skip those checks where the tool is missing.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace QOR::Test {

inline bool HaveTool(const char* probe) { return std::system(probe) == 0; }

inline const char* const kAuditProbe = "/usr/bin/python3 -c 'import ezdxf' > /dev/null 2>&1";
inline const char* const kGhostscriptProbe = "gs --version > /dev/null 2>&1";

// The DXF library's audit: 0 when the file loads and the audit finds no error.
inline int AuditDXF(const std::filesystem::path& path)
{
    const std::string command = "/usr/bin/python3 -c \"import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); "
                                "a = d.audit(); sys.exit(1 if a.has_errors else 0)\" '" +
                                path.string() + "' > /dev/null 2>&1";
    return std::system(command.c_str());
}

// Renders an EPS page with Ghostscript into a binary PPM of its bounding box; 0 on success.
inline int RenderEPS(const std::filesystem::path& eps, const std::filesystem::path& ppm)
{
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=ppmraw -sOutputFile='" +
                                ppm.string() + "' '" + eps.string() + "' > /dev/null 2>&1";
    return std::system(command.c_str());
}

}  // namespace QOR::Test
