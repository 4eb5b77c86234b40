#include "ui/Application.h"

#include <cstdio>

#include "common/Exceptions.h"

TApplication& Application() {
    static TApplication app;
    return app;
}

Host& TheHost() {
    Host* h = Application().host();
    if (!h) throw Exception("No host installed");
    return *h;
}

void TApplication::ShowException(const std::exception& e) {
    if (FHost) FHost->MessageDlg(e.what(), TMsgDlgType::Error, mbOK);
    else std::fprintf(stderr, "%s\n", e.what());
}

void TApplication::Dispatch(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(Exception("Unknown error"));
    }
}
