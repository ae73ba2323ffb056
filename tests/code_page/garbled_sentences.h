// Real sentences in the four languages of the double-byte code pages, with the code page each
// is at home in: test data for 乱码还原, kept out of the program.
#pragma once

#include <string_view>
#include <vector>

namespace marvek::test {

struct Sentence {
    unsigned home;  // the code page it is written in besides UTF-8
    std::u16string_view text;
};

inline const std::vector<Sentence>& GarbledSentences() {
    static const std::vector<Sentence> sentences = {
        // Simplified Chinese.
        {936, u"人工智能"},
        {936, u"你好，世界！"},
        {936, u"今天天气很好，我们去公园散步吧。"},
        {936, u"请在下午三点以前把报告发给我。"},
        {936, u"这个问题我们明天开会的时候再讨论。"},
        {936, u"服务器返回的数据格式不正确，请检查配置文件。"},
        {936, u"他从小在北京长大，后来去上海工作了十年。"},
        {936, u"中文"},
        {936, u"下载完成"},
        {936, u"用户名或密码错误"},
        {936, u"机器学习需要大量的数据和计算资源。"},
        {936, u"小明的妈妈是一名医生。"},
        // Traditional Chinese.
        {950, u"繁體中文"},
        {950, u"歡迎來到臺灣，希望你在這裡玩得開心。"},
        {950, u"這本書我已經看了三遍，每次都有新的感受。"},
        {950, u"請問火車站怎麼走？"},
        {950, u"資料庫連線失敗，請稍後再試。"},
        {950, u"我們公司明年會在香港開設新的辦公室。"},
        {950, u"電腦"},
        {950, u"謝謝你的幫忙"},
        // Japanese.
        {932, u"日本語のテキスト"},
        {932, u"こんにちは、世界！"},
        {932, u"東京駅から新幹線で大阪へ行きます。"},
        {932, u"ファイルを開くことができませんでした。"},
        {932, u"明日の会議は午後二時から始まります。"},
        {932, u"この本はとても面白かったので、友達にも勧めました。"},
        {932, u"ありがとうございます"},
        {932, u"設定を保存しました。"},
        {932, u"私は毎朝コーヒーを飲みます。"},
        // Korean.
        {949, u"한국어"},
        {949, u"안녕하세요, 세계!"},
        {949, u"오늘은 날씨가 정말 좋네요."},
        {949, u"파일을 저장할 수 없습니다."},
        {949, u"서울에서 부산까지 기차로 세 시간 걸립니다."},
        {949, u"저는 대학교에서 컴퓨터 공학을 공부하고 있습니다."},
        {949, u"감사합니다"},
        {949, u"비밀번호가 올바르지 않습니다."},
        {949, u"주말에 친구들과 영화를 보러 갔어요."},
    };
    return sentences;
}

}  // namespace marvek::test
