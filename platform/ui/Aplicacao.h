#pragma once
// The application object: every event handler runs inside the error report, so a silent abort ends
// the handler quietly and any other exception is reported while the program goes on.
#include <QApplication>

namespace plat {

class TAplicacao : public QApplication {
public:
    TAplicacao(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

}  // namespace plat
