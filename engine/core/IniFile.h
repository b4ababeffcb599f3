// INI files over SimpleIni: not UTF-8 (texts stay CP936), a key may occur more than once
// in a section when a file has it so, values may span lines. Used for "Config.ini": load,
// change some keys, save back with every other section and key kept.
#pragma once

#include "platform/win/WinTypes.h"

namespace core {

class IniFile {
public:
    virtual void Release() = 0;
    // Empties every section.
    virtual void Reset() = 0;
    // Reads the file from disk (never from packs) and remembers its name for Save.
    virtual BOOL LoadFile(const char* path, int mode) = 0;
    // Adds the text's sections and keys; mode 1 makes an empty document UTF-8.
    virtual BOOL LoadData(const char* data, int size, int mode) = 0;
    virtual BOOL SetFileName(const char* path) = 0;
    // Writes to path, or to the remembered name when path is none or empty.
    virtual BOOL Save(const char* path) = 0;
    virtual BOOL Delete(const char* section, const char* key, BOOL removeEmptySection) = 0;
    virtual BOOL SetLong(const char* section, const char* key, LONG value) = 0;
    virtual LONG GetLong(const char* section, const char* key, LONG defaultValue) = 0;
    virtual BOOL SetFloat(const char* section, const char* key, float value) = 0;
    virtual float GetFloat(const char* section, const char* key, float defaultValue) = 0;
    // Afterwards the key has exactly this one value.
    virtual BOOL SetValue(const char* section, const char* key, const char* value) = 0;
    // The key's first value.
    virtual const char* GetValue(const char* section, const char* key,
                                 const char* defaultValue) = 0;
    virtual int CountSections() = 0;
    virtual int CountKeys(const char* section) = 0;
    virtual int CountValues(const char* section, const char* key) = 0;

protected:
    virtual ~IniFile() = default;
};

// A new, empty INI document, or none.
IniFile* CreateIniFile();

}  // namespace core
