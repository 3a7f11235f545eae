#pragma once

// What the pages of the add-to-database wizard ask of the wizard they sit in. The
// main program's wizard and the file-manager extension's own wizard implement it;
// a page finds it by casting its owner.
class IAddToDBWizard {
public:
    virtual ~IAddToDBWizard() = default;

    // The chosen volume id, -1 while none is chosen.
    virtual int GetVolumeId() = 0;
    // The files page lists at least one file.
    virtual bool HasFiles() = 0;
    // A library and a volume are both chosen.
    virtual bool IsLibraryVolumeChosen() = 0;
    // "&Do not add existing files" is checked.
    virtual bool GetAvoidDuplicates() = 0;
    // Stores the choice; -1 for none.
    virtual void SetLibraryVolume(int libraryId, int volumeId) = 0;
    // Reads "ADBW Lookup Pictures" and "ADBW Look For APIC" again.
    virtual void ReadPictureOptions() = 0;
};
