// The user texts of the connection, in code page 936 (the program's text encoding).
#pragma once

namespace net_text {

// "网络连接成功!": chat line when the connection is made
inline constexpr char kTextConnected[] = "\xcd\xf8\xc2\xe7\xc1\xac\xbd\xd3\xb3\xc9\xb9\xa6!";
// "网络连接失败!": chat line when it cannot be made
inline constexpr char kTextConnectFailed[] = "\xcd\xf8\xc2\xe7\xc1\xac\xbd\xd3\xca\xa7\xb0\xdc!";
// "[系统提示]网络连接断开!": chat line when it ends
inline constexpr char kTextConnectionLost[] =
    "[\xcf\xb5\xcd\xb3\xcc\xe1\xca\xbe]\xcd\xf8\xc2\xe7\xc1\xac\xbd\xd3\xb6\xcf\xbf\xaa!";
// "登陆错误,代码:%d": login error with its code
inline constexpr char kTextLoginError[] = "\xb5\xc7\xc2\xbd\xb4\xed\xce\xf3,\xb4\xfa\xc2\xeb:%d";
// "服务器当前版本:%d，你的游戏当前版本:%d": server and client versions
inline constexpr char kTextVersions[] =
    "\xb7\xfe\xce\xf1\xc6\xf7\xb5\xb1\xc7\xb0\xb0\xe6\xb1\xbe:%"
    "d\xa3\xac\xc4\xe3\xb5\xc4\xd3\xce\xcf\xb7\xb5\xb1\xc7\xb0\xb0\xe6\xb1\xbe:%d";
// "缓冲区溢出": a packet too large for the receive buffer
inline constexpr char kTextBufferOverflow[] = "\xbb\xba\xb3\xe5\xc7\xf8\xd2\xe7\xb3\xf6";
// "错误 : 命令行数据不完整!": fewer than two command-line tokens
inline constexpr char kTextBadCommandLine[] =
    "\xb4\xed\xce\xf3 : \xc3\xfc\xc1\xee\xd0\xd0\xca\xfd\xbe\xdd\xb2\xbb\xcd\xea\xd5\xfb!";
// "错误 : 初始化动态数据失败!": no shared-data library
inline constexpr char kTextNoSharedData[] =
    "\xb4\xed\xce\xf3 : \xb3\xf5\xca\xbc\xbb\xaf\xb6\xaf\xcc\xac\xca\xfd\xbe\xdd\xca\xa7\xb0\xdc!";
// "错误 : 初始化游戏框架失败!": the table view refuses to start
inline constexpr char kTextFrameFailed[] =
    "\xb4\xed\xce\xf3 : \xb3\xf5\xca\xbc\xbb\xaf\xd3\xce\xcf\xb7\xbf\xf2\xbc\xdc\xca\xa7\xb0\xdc!";

}  // namespace net_text
