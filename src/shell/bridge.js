// Injected by the host at document start, in the top frame only. "@TOKEN@" and "@LABEL@"
// are replaced per window; the token never leaves this closure, so frames of other origins
// cannot forge calls.
(function () {
  "use strict";
  if (window.top !== window || window.__LUMETTA_HOST__) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.lumetta;
  if (!channel) return;
  var post = channel.postMessage.bind(channel);
  var token = "@TOKEN@";
  var label = "@LABEL@";
  var callbacks = new Map();
  var nextId = 1;

  function invoke(command, args) {
    var body;
    try {
      body = JSON.stringify({ token: token, cmd: String(command), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(String(error));
    }
    return post(body).then(function (text) {
      var answer = JSON.parse(text);
      if (answer.ok) return answer.value;
      throw answer.error;
    });
  }

  var host = {
    invoke: invoke,
    transformCallback: function (callback, once) {
      var id = nextId++;
      callbacks.set(id, { callback: callback, once: !!once });
      return id;
    },
    unregisterCallback: function (id) {
      callbacks.delete(id);
    },
    metadata: Object.freeze({ currentWindow: Object.freeze({ label: label }) }),
  };
  // The host delivers events through this; an unregistered id is dropped.
  Object.defineProperty(host, "__fire", {
    value: function (id, data) {
      var entry = callbacks.get(id);
      if (!entry) return;
      if (entry.once) callbacks.delete(id);
      entry.callback(data);
    },
  });
  Object.freeze(host);
  Object.defineProperty(window, "__LUMETTA_HOST__", { value: host, enumerable: false, configurable: false, writable: false });

  // Links with target "_blank" to web, mail and phone addresses open in the system browser.
  document.addEventListener(
    "click",
    function (event) {
      var node = event.target;
      while (node && !(node.tagName === "A" || node.tagName === "a")) node = node.parentElement;
      if (!node || node.target !== "_blank") return;
      var href = node.href || "";
      if (!/^(https?:\/\/|mailto:|tel:)/.test(href)) return;
      event.preventDefault();
      invoke("plugin:shell|open", { path: href }).catch(function () {});
    },
    true,
  );
})();
