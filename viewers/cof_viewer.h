#pragma once
// The viewer of COF composites: finds among the files the file list knows
// the component sprites of the COF's token, mode and weapon class, lets the
// user pick a variant of each component (or "None") with two selectors it
// puts in the main window, shows the header, the layer flags and the state
// of the selected component, and draws the composed creature at the COF's
// own speed. Saving the COF into the mod folder offers its components too.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/cof_export_source.h"
#include "sprites/cof_file.h"
#include "viewers/viewer.h"

namespace kq {

inline constexpr int ComponentSelectorId = 40901;
inline constexpr int VariantSelectorId = 40902;

// Process-wide, kept from one COF viewer to the next: per component the
// index of the chosen entry of its variant list (0 is "None"), and the
// variant each component is drawn with ("Lit" for components 0..4 at start).
extern std::array<std::uint8_t, CofComponentCount> ComponentVariantChoice;
extern CofVariants ComponentVariants;

// The frame shown while animating at `speed` (256: one frame per 40 ms) at
// millisecond tick t, in the tick's 32-bit arithmetic; 0 without frames.
int CofAnimationFrame(std::uint32_t t, int speed, int frames);

class CofViewer : public Viewer {
public:
    CofViewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize);
    ~CofViewer() override;

    // Asks, then copies every related component file from that slot.
    void SaveRelatedFiles(int archiveSlot) override;
    int GetDirectionCount() override;
    int GetFrameCount() override;
    void SetDirection(int displayDirection, int reload) override;
    // Keeps the chosen frame when the COF has it.
    void FillFrameList() override;
    void OnCommand(WParam wParam, LParam lParam) override;
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;

    // Decodes the direction in every component, then bounds it.
    void ComputeBounds(int displayDirection) override;
    void DrawFrame(DeviceContext& dc, DibBitmap& target, int displayDirection, int frame, int x, int y) override;
    int GetBoundsLeft() override;
    int GetBoundsTop() override;
    int GetBoundsRight() override;
    int GetBoundsBottom() override;
    int GetFrameLeft(int frame) override;
    int GetFrameTop(int frame) override;
    int GetFrameRight(int frame) override;
    int GetFrameBottom(int frame) override;

    // Per component its variant names, "None" first.
    const std::vector<std::string>& VariantList(int component) const;
    // Some component has variant files but no layer.
    bool UnusedComponents() const { return unusedComponents_; }

    std::unique_ptr<CofFile> resource;

private:
    CofExportSource ExportSourceOf();
    void SetUpSelectors();
    void PlaceSelectors();
    void FindComponentFiles();
    void ShowVariantsOf(int component);
    void ChooseVariant();
    int SelectedComponent() const;
    void DrawHeader(DeviceContext& dc);
    void DrawComponentState(DeviceContext& dc);
    void DrawPreview(DeviceContext& dc, int frame);

    std::array<std::vector<std::string>, CofComponentCount> variantLists_;
    bool unusedComponents_ = false;
    Hwnd componentSelector_ = 0;
    Hwnd variantSelector_ = 0;
};

}  // namespace kq
