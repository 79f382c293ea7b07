// Browse: choosing the map file in the system's open-file dialog.

#include <exception>

#include "status_texts.h"
#include "ui/form1.h"
#include "ui/toolkit/work_aside.h"

namespace zarnik {
namespace {

// The two file types of the design, and packs of maps after them.
constexpr char kMapFilter[] = "All Files (*.*)|*.*|BSP Map Files (*.bsp)|*.bsp|PK3 Map Packs (*.pk3)|*.pk3";
constexpr int kMapFilterIndex = 2;  // "BSP Map Files (*.bsp)"

}  // namespace

void Form1::ChooseMap(std::string_view path) {
  if (ui::Busy()) return;
  Text1.SetText(path);
  Command1.SetEnabled(true);
  Label1.SetCaption(kAfterBrowseText);
}

void Form1::Command3_Click() {
  if (ui::Busy()) return;
  try {
    CommonDialog1.SetFlags(ui::kOFN_FILEMUSTEXIST | ui::kOFN_HIDEREADONLY);
    CommonDialog1.SetFilter(kMapFilter);
    CommonDialog1.SetFilterIndex(kMapFilterIndex);
    CommonDialog1.ShowOpen();
    ChooseMap(CommonDialog1.FileName());
  } catch (const std::exception&) {
    // A dialog that fails leaves no file chosen; Upgrade then asks for one.
    Text1.SetText(" ");
  }
}

}  // namespace zarnik
