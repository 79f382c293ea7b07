/*
 * Lays out the About box and wires its two clicks, all in the constructor. The initialiser list
 * gives each control its place and look, and the body then attaches the handlers. One closes the
 * window, the other passes the address shown in the link to ShellOpen.
 */
#include "about/frm_about.h"

#include "build_info.h"
#include "module1.h"
#include "ui/toolkit/shell.h"

namespace zarnik {
namespace {

constexpr ui::Colour kBlack = 0x000000;
// Blue is the high byte, so 0xFF0000 is pure blue here, not the red it would be as RGB.
constexpr ui::Colour kLinkBlue = 0xFF0000;

}  // namespace

frmAbout::frmAbout()
    : Window({"frmAbout", "Zarnik - About", ui::BorderStyle::Dialog, 5865, 2280, ui::Asset::ProgramIcon}),
      cmdOK(*this, {"cmdOK", {3480, 1560, 2100, 345}}, "OK"),
      Picture1(*this, {"Picture1", {120, 120, 540, 540}}, ui::Asset::ProgramIcon),
      lblTitle(*this, {"lblTitle", {840, 240, 3885, 480}},
               ui::LabelStyle("Zarnik - a BSP upgrader").ForeColor(kBlack).WithFont({"MS Sans Serif", 13.5})),
      lblVersion(*this, {"lblVersion", {840, 780, 3885, 225}}, ui::LabelStyle("Version 1.0")),
      lblDisclaimer(*this, {"lblDisclaimer", {120, 1200, 3255, 825}},
                    ui::LabelStyle("Warning: Use this product at your own risk!! We will not be held responsible "
                                   "for any damages to the software or hardware caused by this program!!  ")
                        .ForeColor(kBlack)),
      Label1(*this, {"Label1", {3480, 1200, 2175, 255}, "The maker's web page"},
             ui::LabelStyle(kMakerUrl)
                 .Centred()
                 .ForeColor(kLinkBlue)
                 .WithFont({"Arial", 8.25})
                 .MousePointer(ui::Asset::LinkPointer)
                 .Link()) {
  cmdOK.SetDefaultAndCancel();
  cmdOK.OnClick([this] { cmdOK_Click(); });
  Label1.OnClick([this] { Label1_Click(); });
  SetTabOrder({&cmdOK, &Picture1});
}

void frmAbout::cmdOK_Click() { Unload(); }

// ShellOpen silently drops anything but an http or https address, so kMakerUrl must keep such a
// prefix or the click does nothing.
void frmAbout::Label1_Click() { ShellOpen(*this, kMakerUrl, ui::kSW_SHOWNORMAL); }

}  // namespace zarnik
