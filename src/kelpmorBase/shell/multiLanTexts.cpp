// The message texts by key, in the four languages. The app shows them as they stand.
#include "kelpmorBase/shell/multiLan.h"

namespace fablorin::multiLan {

// Builds the table on the first call and hands out the same one afterwards. Each entry carries all
// four languages, so move reaches its "en" fallback only for a deviceLan outside them. An empty
// string would count as found and be returned as it is, without the fallback.
const TextTable& texts() {
    // Initialising a function-local static runs the lambda once, even if several threads make the
    // first call together, and the table is constant from then on.
    static const TextTable table = [] {
        TextTable t;
        // The four texts share one type, so the compiler cannot notice two languages in the wrong
        // order: it is en, ko, ch, vn in every call. None may be null, since each becomes a
        // std::string.
        auto add = [&t](const char* key, const char* en, const char* ko, const char* ch, const char* vn) {
            // Assignment replaces the whole entry, so a key added twice keeps only the later
            // texts.
            t[key] = {{"en", en}, {"ko", ko}, {"ch", ch}, {"vn", vn}};
        };
        // The line breaks are part of the text and are set per language: here only the Korean one
        // has a break. move returns them unchanged.
        add("noWifi",
            "Not founded Wi-Fi connection.",
            "Wi-Fi에 연결되어\n있지 않습니다.",
            "未连接wifi。",
            "Không có kết nối Wifi");
        // A question, which needs an answer from the user; exit_just below is the plain statement
        // for the same event.
        add("exit",
            "'Do you want to exit 'Hollowmere'?",
            "'홀로미어'를\n종료할까요?",
            "确定要关闭“Hollowmere”吗？",
            "Bạn có muốn kết thúc “Hollowmere” không?");
        add("exit_just",
            "Exit 'Hollowmere'.",
            "'홀로미어'를\n종료합니다.",
            "关闭“Hollowmere”。",
            "Tắt ứng dụng “Hollowmere”.");
        // This and download_preparing report the installation package; the texts about books have
        // their own keys, such as download_ing and download_2.
        add("download_apk",
            "Downloading installation package",
            "설치파일을\n다운로드하고 있습니다.",
            "正在下载安装文件。",
            "Đang tải file cài đặt.");
        add("download_preparing",
            "perparing for install...",
            "설치를 준비하고 있습니다.",
            "并准备进行安装。",
            "Đang chuẩn bị cài đặt.");
        add("update_qm_main",
            "Do you want to update 'Shelvo'?",
            "'Shelvo' 업데이트를\n진행하시겠습니까?",
            "确定要更新“Shelvo”吗？",
            "Bạn có muốn cập nhật “Shelvo” không?");
        // A separate entry from "exit", with the same Korean and Chinese but another Vietnamese
        // verb. A change of wording in one does not reach the other.
        add("alert_exit",
            "Do you want to exit 'Hollowmere'?",
            "'홀로미어'를\n종료할까요?",
            "确定要关闭“Hollowmere”吗？",
            "Bạn có muốn thoát “Hollowmere” không?");
        add("alert_firstPage",
            "Do you want to close this book\nand go back to the bookshelf?",
            "책을 덮고\n책장으로 돌아갈까요?",
            "要合上这本书，回到书架吗？",
            "Bạn có muốn đóng sách\nvà quay lại giá sách không?");
        add("alert_lastPage",
            "You have read to the end of the book.\nDo you want to read it again?",
            "책을 끝까지 읽었어요.\n처음부터 다시 읽을까요?",
            "这本书读完了。\n要再读一遍吗？",
            "Bạn đã đọc hết cuốn sách.\nBạn có muốn đọc lại không?");
        // The level is written into the sentence, as move fills in no values; another level would
        // need its own text.
        add("alert_level_1",
            "Level 1 books are read in English.",
            "1단계 책은\n영어로 읽어요.",
            "第1级的书用英语阅读。",
            "Sách cấp độ 1 được đọc bằng tiếng Anh.");
        // The count of four is fixed in every language and agrees with the four slots per shelf in
        // shalve_map. If the shelf size changes, these texts must change too.
        add("alert_download_book",
            "To go on with the next book, all four books\nof this shelf must be downloaded.\nDo you want to go to the bookshelf?",
            "다음 책으로 이어 읽으려면\n이 책장의 책 네 권을 모두\n다운로드해야 합니다.\n책장으로 갈까요?",
            "要接着读下一本书，需要先下载这一层书架上的全部四本书。\n要回到书架吗？",
            "Để đọc tiếp cuốn sau, cần tải về\ncả bốn cuốn sách trên giá này.\nBạn có muốn quay lại giá sách không?");
        add("alert_record",
            "Do you want to erase this recording?",
            "녹음한 내용을\n지울까요?",
            "要删除这段录音吗？",
            "Bạn có muốn xóa bản ghi âm này không?");
        // The delete texts from here to delete_not speak of a single book: the question, the
        // progress, then success, failure or nothing to delete.
        add("delete_ask",
            "Do you want to delete this book's content?",
            "이 책의 내용을\n삭제할까요?",
            "要删除这本书的内容吗？",
            "Bạn có muốn xóa nội dung của cuốn sách này không?");
        add("delete_ing",
            "Deleting...",
            "삭제하고 있습니다.",
            "正在删除……",
            "Đang xóa...");
        add("delete_done",
            "The book's content has been deleted.",
            "책의 내용을\n삭제했습니다.",
            "这本书的内容已删除。",
            "Đã xóa nội dung của cuốn sách.");
        add("delete_fail",
            "The book's content could not be deleted.",
            "책의 내용을\n삭제하지 못했습니다.",
            "无法删除这本书的内容。",
            "Không thể xóa nội dung của cuốn sách.");
        add("delete_not",
            "This book has no content to delete.",
            "삭제할 내용이\n없습니다.",
            "这本书没有可删除的内容。",
            "Cuốn sách này không có nội dung để xóa.");
        // This and delete_choose are one-word labels, unlike the sentences around them, so a
        // longer translation may not fit where a short word does.
        add("delete_ready",
            "Delete",
            "삭제",
            "删除",
            "Xóa");
        // The text is "Done", not a request to choose; that request is under delete_check.
        add("delete_choose",
            "Done",
            "완료",
            "完成",
            "Xong");
        add("delete_check",
            "Choose the books to delete.",
            "삭제할 책을\n선택하세요.",
            "请选择要删除的书。",
            "Hãy chọn sách cần xóa.");
        // Says that deleting as a whole is over and names no book, whereas delete_done reports one
        // book's content as deleted.
        add("delete_end",
            "Deleting is finished.",
            "삭제를\n마쳤습니다.",
            "删除完成。",
            "Đã xóa xong.");
        // Tells the user to start the app again, which neither exit nor exit_just does.
        add("exit_restart",
            "'Hollowmere' will close.\nPlease start it again.",
            "'홀로미어'를 종료합니다.\n다시 실행해 주세요.",
            "“Hollowmere”即将关闭，请重新启动。",
            "“Hollowmere” sẽ tắt.\nVui lòng mở lại ứng dụng.");
        add("plivet_books",
            "Plivet Books",
            "플리벳 북스",
            "Plivet Books",
            "Plivet Books");
        // The name stands alone here, but the exit, update and install texts spell it out
        // themselves. A rename has to be made in each of them, in all four languages.
        add("qm_r_all_name",
            "Hollowmere",
            "홀로미어",
            "Hollowmere",
            "Hollowmere");
        // The same holds for this name: update_qm_s_all and install_qm_s_all repeat it in full.
        add("qm_s_all_name",
            "Hollowmere Songs",
            "홀로미어 노래",
            "Hollowmere 儿歌",
            "Hollowmere Bài hát");
        add("space_alert",
            "There is not enough storage space.",
            "저장 공간이\n부족합니다.",
            "存储空间不足。",
            "Không đủ dung lượng lưu trữ.");
        // Lookup compares whole keys, so "download" is never mistaken for download_ing,
        // download_done or the numbered ones.
        add("download",
            "Do you want to download this book?",
            "이 책을\n다운로드할까요?",
            "要下载这本书吗？",
            "Bạn có muốn tải cuốn sách này về không?");
        add("download_ing",
            "Downloading...",
            "다운로드하고 있습니다.",
            "正在下载……",
            "Đang tải về...");
        add("download_done",
            "The download is complete.",
            "다운로드를\n마쳤습니다.",
            "下载完成。",
            "Đã tải về xong.");
        // Belongs with update_qm_main, the question whose refusal or interruption it reports.
        add("update_cancel_qm_main",
            "The update of 'Shelvo' was cancelled.",
            "'Shelvo' 업데이트를\n취소했습니다.",
            "已取消“Shelvo”的更新。",
            "Đã hủy cập nhật “Shelvo”.");
        // These four keys join an action, update or install, to qm_r_all or qm_s_all, and the two
        // actions differ only in their verb.
        add("update_qm_r_all",
            "Do you want to update 'Hollowmere'?",
            "'홀로미어' 업데이트를\n진행하시겠습니까?",
            "确定要更新“Hollowmere”吗？",
            "Bạn có muốn cập nhật “Hollowmere” không?");
        add("install_qm_r_all",
            "Do you want to install 'Hollowmere'?",
            "'홀로미어'를\n설치하시겠습니까?",
            "确定要安装“Hollowmere”吗？",
            "Bạn có muốn cài đặt “Hollowmere” không?");
        add("update_qm_s_all",
            "Do you want to update 'Hollowmere Songs'?",
            "'홀로미어 노래' 업데이트를\n진행하시겠습니까?",
            "确定要更新“Hollowmere 儿歌”吗？",
            "Bạn có muốn cập nhật “Hollowmere Bài hát” không?");
        add("install_qm_s_all",
            "Do you want to install 'Hollowmere Songs'?",
            "'홀로미어 노래'를\n설치하시겠습니까?",
            "确定要安装“Hollowmere 儿歌”吗？",
            "Bạn có muốn cài đặt “Hollowmere Bài hát” không?");
        // Keys are case-sensitive: asked for in any other spelling, move logs a line and gives
        // back the key instead of this message.
        add("severProblem",
            "There is a problem with the server.\nPlease try again later.",
            "서버에 문제가 있습니다.\n잠시 후 다시 시도해 주세요.",
            "服务器出现问题，请稍后再试。",
            "Máy chủ đang gặp sự cố.\nVui lòng thử lại sau.");
        add("video_notReady",
            "The video is not ready yet.",
            "동영상이 아직\n준비되지 않았습니다.",
            "视频尚未准备好。",
            "Video chưa sẵn sàng.");
        add("alert_download_failed",
            "The download failed.\nPlease try again.",
            "다운로드에 실패했습니다.\n다시 시도해 주세요.",
            "下载失败，请重试。",
            "Tải về không thành công.\nVui lòng thử lại.");
        // Describes a state still going on; the outcome needs another text, such as severProblem.
        add("alert_connecting_toServer",
            "Connecting to the server...",
            "서버에\n연결하고 있습니다.",
            "正在连接服务器……",
            "Đang kết nối với máy chủ...");
        // The numbers follow the order of the work: downloading, installing, ready. This first
        // text has no closing punctuation in any language, while the next two do.
        add("download_1",
            "Downloading books",
            "책을 다운로드하고 있습니다",
            "正在下载图书",
            "Đang tải sách về");
        add("download_2",
            "Installing books...",
            "책을 설치하고 있습니다.",
            "正在安装图书……",
            "Đang cài đặt sách...");
        add("download_3",
            "The books are ready.",
            "책이 준비되었습니다.",
            "图书已准备好。",
            "Sách đã sẵn sàng.");
        return t;
    }();
    // The table lives until the program ends, so a caller may keep the reference.
    return table;
}

}  // namespace fablorin::multiLan
