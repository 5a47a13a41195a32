// The program block: the application object, the main window from its description, the loop.

#include "J4PGr.h"
#include "ProgramIcon.h"

#include "ui/Application.h"

int main(int argc, char** argv) {
  ui::TApplication app(argc, argv);
  app.setWindowIcon(ProgramIcon());
  return app.Start([&app] { Form1 = app.CreateForm<TForm1>(TForm1::Description()); });
}
